#pragma once

#include "IAlarmSound.h"

#include <QWidget>

#include <array>
#include <memory>

namespace Ui {
class CAlarmGlobalConfigWidget;
}
class QCheckBox;
class QLineEdit;

// The switches of the client's alarm handling: which alarm types are taken
// up and which of them sound, with each type's sound to listen to. Reads the
// settings on every show and writes them on Apply. GUI thread only.
class CAlarmGlobalConfigWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int RowCount = 9;

    explicit CAlarmGlobalConfigWidget(QWidget *parent = nullptr);
    ~CAlarmGlobalConfigWidget() override;

    Ui::CAlarmGlobalConfigWidget *form() const { return m_ui.get(); }
    // The sound of a row once it has been played, else null.
    IAlarmSound *rowSound(int row) const;

public slots:
    void onApply();
    void onPlaySoundMD();
    void onPlaySoundVL();
    void onPlaySoundBD();
    void onPlaySoundIOAlarm();
    void onPlaySoundVA();
    void onPlaySoundDE();
    void onPlaySoundDF();
    void onPlaySoundFD();
    void onPlaySoundHumanDetect();
    void onBrowseSoundMD();
    void onBrowseSoundVL();
    void onBrowseSoundBD();
    void onBrowseSoundIOAlarm();
    void onBrowseSoundDF();
    void onBrowseSoundFD();
    void onBrowseSoundDE();
    void onBrowseSoundHumanDetect();
    void onAlarmRecordStateChanged(int state);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void load();
    void playRow(int index);
    void browseRow(int index);

    std::unique_ptr<Ui::CAlarmGlobalConfigWidget> m_ui;
    // One player per row, made on its first play and reused while its file
    // stays the same.
    std::array<std::unique_ptr<IAlarmSound>, RowCount> m_sounds;
    std::array<QString, RowCount> m_soundFiles;
};
