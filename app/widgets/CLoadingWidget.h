#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QMovie;
class QProgressBar;

// Base of the pages that load their content asynchronously: a busy overlay
// over the page while it waits (shown while the page is disabled), and a
// firmware-upgrade progress panel on the same overlay. GUI thread only.
class CLoadingWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CLoadingWidget(QWidget *parent = nullptr);

    // Upgrade progress as the application shell reports it; only the device
    // id, the progress and the stage are used.
    void showUpgradeProgress(long deviceId, long, int, int progress, int stage, int);

    // The device's address for the upgrade messages, looked up through the
    // application facade; empty by default (no facade yet, unknown device).
    using AddressLookup = std::function<QString(long deviceId)>;
    static void setDeviceAddressLookup(AddressLookup lookup);

    QWidget *overlay() const { return m_overlay; }
    QLabel *stageLabel() const { return m_stage; }
    QProgressBar *progressBar() const { return m_progress; }
    QLabel *spinnerLabel() const { return m_spinner; }
    QMovie *spinnerMovie() const { return m_movie; }

signals:
    void showLoading();
    void hideLoading();
    void showUpgrading();
    void hideUpgrading();

public slots:
    void onShowUpgrading();
    void onHideUpgrading();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_overlay;
    QLabel *m_stage;
    QProgressBar *m_progress;
    QLabel *m_spinner;
    QMovie *m_movie = nullptr;
};
