// A media engine a test scripts: it plays nothing, says what the test set
// (position, duration) and keeps a log of what it was asked.
#pragma once

#include <memory>

#include <QString>
#include <QStringList>

#include "viewers/media_engine.h"

struct FakeMediaEngineState {
    QStringList calls;  // "open <path>", "play", "pause", "stop", "seek <s>", "close"
    QString strPath;
    bool bOpenResult = true;
    bool bPlaying = false;
    double dPosition = 0;
    double dDuration = 0;
    bool bDestroyed = false;
};

class FakeMediaEngine final : public IMediaEngine {
public:
    // The state outlives the engine, so a test still reads it after the
    // player that owned the engine is gone.
    explicit FakeMediaEngine(std::shared_ptr<FakeMediaEngineState> state)
        : m_state(std::move(state)) {}
    ~FakeMediaEngine() override { m_state->bDestroyed = true; }

    bool Open(const QString& strPath) override {
        m_state->calls << QStringLiteral("open ") + strPath;
        m_state->strPath = strPath;
        m_state->dPosition = 0;
        return m_state->bOpenResult;
    }
    void Play() override {
        m_state->calls << QStringLiteral("play");
        m_state->bPlaying = true;
    }
    void Pause() override {
        m_state->calls << QStringLiteral("pause");
        m_state->bPlaying = false;
    }
    void Stop() override {
        m_state->calls << QStringLiteral("stop");
        m_state->bPlaying = false;
        m_state->dPosition = 0;
    }
    double Position() const override { return m_state->dPosition; }
    void SetPosition(double dSeconds) override {
        m_state->calls << QStringLiteral("seek %1").arg(dSeconds);
        m_state->dPosition = dSeconds;
    }
    double Duration() const override { return m_state->dDuration; }
    bool IsPlaying() const override { return m_state->bPlaying; }
    void Close() override {
        m_state->calls << QStringLiteral("close");
        m_state->strPath.clear();
        m_state->bPlaying = false;
    }

private:
    std::shared_ptr<FakeMediaEngineState> m_state;
};

// A factory handing out fakes that share one state.
inline MediaEngineFactory FakeMediaEngineFactory(std::shared_ptr<FakeMediaEngineState> state) {
    return [state] { return std::make_unique<FakeMediaEngine>(state); };
}
