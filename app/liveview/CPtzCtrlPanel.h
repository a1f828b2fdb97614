#pragma once

#include <QDialog>

#include <functional>

class CCommandButton;
class CDialogTitle;
class CPTZButtons;
class CPointTourDialog;
class QComboBox;
class QLabel;
class QSlider;
class QToolButton;

// The floating PTZ panel: direction pad, zoom, iris and focus, speed, preset
// jump, add and delete, cruise start, stop and set-up. It only turns user
// actions into command numbers and values (ptzContral) and relays the cruise
// dialog's cruiseControl.
class CPtzCtrlPanel : public QDialog
{
    Q_OBJECT
public:
    // Runs the cruise dialog modally; tests replace it so nothing blocks.
    using DialogRunner = std::function<int(QDialog &)>;
    static void setDialogRunner(DialogRunner runner);

    explicit CPtzCtrlPanel(QWidget *parent);

    CPTZButtons *pad() const { return m_pad; }
    // zoom reduce, zoom add, iris reduce, iris add, focus reduce, focus add
    const QList<CCommandButton *> &lensButtons() const { return m_lens; }
    QSlider *speedSlider() const { return m_speed; }
    QLabel *speedLabel() const { return m_speedValue; }
    QComboBox *presetList() const { return m_presets; }
    QComboBox *cruiseList() const { return m_cruises; }
    QToolButton *jumpButton() const { return m_jump; }
    QToolButton *addButton() const { return m_add; }
    QToolButton *deleteButton() const { return m_delete; }
    QToolButton *startButton() const { return m_start; }
    QToolButton *stopButton() const { return m_stop; }
    QToolButton *setTourButton() const { return m_setTour; }
    CPointTourDialog *cruiseDialog() const { return m_dialog; }
    CDialogTitle *titleBar() const { return m_title; }

signals:
    void ptzContral(int command, int value);
    void cruiseControl(int command, int cruise, int preset, int stayTime);

public slots:
    void onSpeedValueChange(int value);
    void onGotoBtnClicked();
    void onAddBtnClicked();
    void onDelBtnClicked();
    void onStartBtnClicked();
    void onStopBtnClicked();
    void onEditBtnClicked();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int selectedPreset() const;
    int selectedCruise() const;

    CDialogTitle *m_title;
    CPTZButtons *m_pad;
    QList<CCommandButton *> m_lens;
    QSlider *m_speed;
    QLabel *m_speedValue;
    QComboBox *m_presets;
    QComboBox *m_cruises;
    QToolButton *m_jump;
    QToolButton *m_add;
    QToolButton *m_delete;
    QToolButton *m_start;
    QToolButton *m_stop;
    QToolButton *m_setTour;
    CPointTourDialog *m_dialog;
};
