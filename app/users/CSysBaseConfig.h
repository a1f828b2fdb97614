#pragma once

#include <QWidget>

#include <functional>
#include <memory>

class QIntValidator;
namespace Ui {
class CSysBaseConfig;
}

// The "Basic Config" form of the client settings page: loads every value when
// shown, writes them together on Apply (after checking the capture interval)
// and fills in defaults on Default. GUI thread only.
class CSysBaseConfig : public QWidget
{
    Q_OBJECT
public:
    // The steps a test answers instead of a chooser, a question or a restart.
    struct Seams
    {
        std::function<QString(QWidget *parent, const QString &start)> chooseFolder;
        std::function<bool()> confirmRestart; // true: restart now
        std::function<void()> restart;        // ends the program with 799
        QString program;                      // the program the autostart entry starts
        QString translationsFolder;
    };
    static void setSeams(const Seams &seams);

    explicit CSysBaseConfig(QWidget *parent = nullptr);
    ~CSysBaseConfig() override;

signals:
    void sig_autoCapture(bool enabled, int seconds);

public slots:
    void onApply();
    void onSettingDefault();
    void onOpenFilePath();
    void onOpenDownloadFilePath();
    void onOpenLogFilePath();
    void onAlarmRecordFilePath();
    void onCheckRememberPswStateChanged(int state);
    void onCheckAutoLoginStateChanged(int state);
    void onCheckAutoStartAppStateChanged(int state);
    void onAutoCaptureStateChanged(int state);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void load();
    void fillLanguages();
    void browse(class QLineEdit *field, int limit);

    std::unique_ptr<Ui::CSysBaseConfig> m_ui;
    QIntValidator *m_interval = nullptr;
};
