// CreateLoginFrm needs the caller's QApplication: without one (here: none,
// then only a QCoreApplication) it shows nothing, checks nothing and returns 0.
#include <QCoreApplication>
#include <gtest/gtest.h>

#include "fake_keyloft.h"

TEST(CreateLoginFrmWithoutApplication, ReturnsZeroWithoutCallingBack) {
    FakeKeyloft keyloft;
    keyloft.answer = [](const FakeKeyloft::Login&) { return 0; };
    EXPECT_EQ(CreateLoginFrm(u"/nonexistent/UI", u"1033.zip", &keyloft), 0);

    int argc = 1;
    char name[] = "keyloft_test_no_application";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    EXPECT_EQ(CreateLoginFrm(u"/nonexistent/UI", u"1033.zip", &keyloft), 0);

    EXPECT_TRUE(keyloft.logins.empty());
    EXPECT_TRUE(keyloft.shadows.empty());
}
