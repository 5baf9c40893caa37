// The media engine behind the audio player: exactly what the player relies
// on, so that a test can put a scripted engine in its place.
#pragma once

#include <functional>
#include <memory>

#include <QString>

class IMediaEngine {
public:
    virtual ~IMediaEngine() = default;

    // Makes the local file the current media and starts loading it; false
    // when it cannot even be handed to the engine.
    virtual bool Open(const QString& strPath) = 0;
    virtual void Play() = 0;
    virtual void Pause() = 0;
    virtual void Stop() = 0;
    // Seconds from the start of the current media.
    virtual double Position() const = 0;
    virtual void SetPosition(double dSeconds) = 0;
    // Seconds; 0 until the engine knows it (and for media it cannot play).
    virtual double Duration() const = 0;
    virtual bool IsPlaying() const = 0;
    // Drops the current media.
    virtual void Close() = 0;
};

// Makes an engine; null when none can be had on this machine.
using MediaEngineFactory = std::function<std::unique_ptr<IMediaEngine>()>;
