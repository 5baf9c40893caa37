// CQtMediaEngine: the media engine on Qt Multimedia. Without a sound card
// the back end plays to a sink that discards the sound, so playback (and
// its clock) goes on as with one.
#pragma once

#include <memory>

#include "media_engine.h"

class QAudioOutput;
class QMediaPlayer;

class CQtMediaEngine final : public IMediaEngine {
public:
    // Null when Qt Multimedia has no back end to play with.
    static std::unique_ptr<IMediaEngine> Create();
    ~CQtMediaEngine() override;

    bool Open(const QString& strPath) override;
    void Play() override;
    void Pause() override;
    void Stop() override;
    double Position() const override;
    void SetPosition(double dSeconds) override;
    double Duration() const override;
    bool IsPlaying() const override;
    void Close() override;

    // What the back end said went wrong with the current media; empty if nothing.
    QString LastError() const;

private:
    CQtMediaEngine();

    std::unique_ptr<QAudioOutput> m_pOutput;
    std::unique_ptr<QMediaPlayer> m_pPlayer;
};
