// Test main for skin tests: widgets need a QApplication before any test runs.
#include <QApplication>
#include <gtest/gtest.h>

#include "skin/motion.h"
#include <skin/window_order.h>

int main(int argc, char** argv) {
    // Listing the tests at build time happens without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QuietenRaiseWarnings();
    // The desktop of whoever runs the tests does not choose the animations.
    SetMotionSettingReader([] { return std::optional<QString>(); });
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
