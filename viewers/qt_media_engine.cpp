/*
 * Implements the media engine with a QMediaPlayer playing through an owned QAudioOutput. Positions
 * are converted between the player's milliseconds and the interface's seconds. Create returns an
 * engine only when the player reports itself available, and both Close and an empty Open clear the
 * source.
 */
#include "qt_media_engine.h"

#include <algorithm>
#include <cmath>

#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QUrl>

CQtMediaEngine::CQtMediaEngine()
    : m_pOutput(std::make_unique<QAudioOutput>()), m_pPlayer(std::make_unique<QMediaPlayer>()) {
    m_pPlayer->setAudioOutput(m_pOutput.get());
}

CQtMediaEngine::~CQtMediaEngine() {
    // The player lets go of its output before the output goes.
    m_pPlayer->stop();
    m_pPlayer->setAudioOutput(nullptr);
}

std::unique_ptr<IMediaEngine> CQtMediaEngine::Create() {
    std::unique_ptr<CQtMediaEngine> engine(new CQtMediaEngine());
    // An unavailable player frees the new engine and yields null, as the factory type allows.
    if (!engine->m_pPlayer->isAvailable()) return nullptr;
    return engine;
}

bool CQtMediaEngine::Open(const QString& strPath) {
    if (strPath.isEmpty()) {
        m_pPlayer->setSource(QUrl());
        return false;
    }
    // Relative paths are made absolute first, since a local file URL needs an absolute path.
    m_pPlayer->setSource(QUrl::fromLocalFile(QFileInfo(strPath).absoluteFilePath()));
    return true;
}

void CQtMediaEngine::Play() { m_pPlayer->play(); }

void CQtMediaEngine::Pause() { m_pPlayer->pause(); }

void CQtMediaEngine::Stop() { m_pPlayer->stop(); }

double CQtMediaEngine::Position() const {
    return static_cast<double>(m_pPlayer->position()) / 1000.0;
}

void CQtMediaEngine::SetPosition(double dSeconds) {
    // The player's own clock has no place before the start.
    if (!std::isfinite(dSeconds)) return;
    // Negative seconds clamp to 0. For example, 2.5 s becomes 2500 ms, with fractions of a
    // millisecond truncated.
    m_pPlayer->setPosition(static_cast<qint64>(std::max(dSeconds, 0.0) * 1000.0));
}

double CQtMediaEngine::Duration() const {
    // A negative duration is read as unknown and gives 0.
    return static_cast<double>(std::max<qint64>(m_pPlayer->duration(), 0)) / 1000.0;
}

bool CQtMediaEngine::IsPlaying() const {
    return m_pPlayer->playbackState() == QMediaPlayer::PlayingState;
}

void CQtMediaEngine::Close() {
    m_pPlayer->stop();
    m_pPlayer->setSource(QUrl());
}

QString CQtMediaEngine::LastError() const { return m_pPlayer->errorString(); }
