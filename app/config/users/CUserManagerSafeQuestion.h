#pragma once

#include "CConfigPageBase.h"

#include <memory>

namespace Ui {
class CUserManagerSafeQustion;
}
class QButtonGroup;

// The device's security questions, a window of its own: two questions and
// their answers (kept only as their hash), and on devices that offer it how
// a reset code is delivered and to which contact. OK checks the entries,
// writes them into the record, sends it and closes the window.
class CUserManagerSafeQuestion : public CConfigPageBase
{
    Q_OBJECT
public:
    static constexpr int Type = 75;
    static constexpr int Length = 4016;

    CUserManagerSafeQuestion();
    ~CUserManagerSafeQuestion() override;

    // The checks of OK, in their order; the first that fails gives its
    // message (empty: the entries may be saved).
    QString validationMessage() const;

    // Handlers of the form's controls.
    void on_btnOK_clicked();
    void on_btnCancel_clicked();
    void on_comboBoxQuestion1_currentIndexChanged(int index);
    void on_comboBoxQuestion2_currentIndexChanged(int index);
    void on_comboBoxContact_currentIndexChanged(int index);

public slots:
    void onSaveConfig() override;

protected:
    void readRecord(int nResult) override;
    bool writeRecord() override;

private:
    struct Answer;
    void showAnswer(const Answer &a, int index);
    bool phoneChosen() const;

    std::unique_ptr<Ui::CUserManagerSafeQustion> ui;
    char *m_pConfig = nullptr;
    QButtonGroup *m_verify = nullptr;
    bool m_contactAbility = false;
    bool m_phoneOption = false;
};
