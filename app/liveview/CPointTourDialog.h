#pragma once

#include "CBoxDialog.h"

#include <memory>

namespace Ui {
class CPointTourDialog;
}
class QToolButton;

// Edits one preset cruise of the camera in the active live window: add a
// preset with a stay time, remove a preset, clear the cruise. Each action is
// emitted as cruiseControl and confirmed with a toast; the dialog never
// talks to the device.
class CPointTourDialog : public CBoxDialog
{
    Q_OBJECT
public:
    // Stay times the cruise accepts, in seconds; the field takes two digits.
    static constexpr int MinStayTime = 5;
    static constexpr int MaxStayTime = 99;

    explicit CPointTourDialog(QWidget *parent);
    ~CPointTourDialog() override;

    void setCruise(int cruise);
    Ui::CPointTourDialog *form() const { return m_ui.get(); }
    QToolButton *closeButton() const { return m_close; }

signals:
    void cruiseControl(int command, int cruise, int preset, int stayTime);

public slots:
    void onAddPreset();
    void onRemovePreset();
    void onClearPreset();
    void onBtnClose();

private:
    int cruise() const;
    int preset() const;
    int stayTime() const;

    std::unique_ptr<Ui::CPointTourDialog> m_ui;
    QToolButton *m_close;
};
