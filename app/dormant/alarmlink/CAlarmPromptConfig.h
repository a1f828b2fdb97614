#pragma once

#include "IAlarmSound.h"

#include <QWidget>

#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;

// The logged-in user's alarm sounds: a sound file per alarm type with a
// button to listen to it, the stream of an alarm's linked video and whether
// the sound loops, kept in the user's own settings file (group
// "AlarmSoundPath"). Read once when the page is built, written on Apply;
// only readable sound files are stored.
class CAlarmPromptConfig : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Rows = 6;

    explicit CAlarmPromptConfig(QWidget *parent = nullptr);
    ~CAlarmPromptConfig() override;

    // The settings file of the logged-in user; empty when nobody is.
    static QString settingsPath();

    QComboBox *streamBox() const { return m_stream; }
    QCheckBox *openVideoBox() const { return m_openVideo; }
    QCheckBox *loopBox() const { return m_loop; }
    QLineEdit *pathField(int row) const { return m_paths[size_t(row)]; }

public slots:
    void onOpenCameraMaskingFilePath();
    void onOpenMotionDetectFilePath();
    void onOpenVideoLossFilePath();
    void onOpenDiskFullFilePath();
    void onOpenDiskErrorFilePath();
    void onOpenExternalFilePath();
    void onListenSoundCameraMasking();
    void onListenSoundMotionDetect();
    void onListenSoundVideoLoss();
    void onListenSoundDiskFull();
    void onListenSoundDiskError();
    void onListenSoundExternal();
    void onApply();
    void onsettingDefault();

private:
    void load();
    void openFile(int row);
    void listen(int row);

    QComboBox *m_stream;
    QCheckBox *m_openVideo;
    QCheckBox *m_loop;
    std::array<QLineEdit *, Rows> m_paths{};
    // The sound being listened to; it plays on after the click.
    std::unique_ptr<IAlarmSound> m_listening;
};
