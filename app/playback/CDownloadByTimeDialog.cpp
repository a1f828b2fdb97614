/*
 * Lets the user narrow a record to a begin and an end time. The constructor limits both editors to
 * the record's span; onOK takes over typed text, compares the two times and either shows a message
 * and stays open or accepts. The chosen times are read from the editors, so they are available
 * only while the dialog exists.
 */
#include "CDownloadByTimeDialog.h"

#include "FancyMessageBox.h"
#include "ui_CDownloadByTimeDialog.h"

CDownloadByTimeDialog::CDownloadByTimeDialog(const Halvo_RecordInfo *record, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint), m_ui(std::make_unique<Ui::CDownloadByTimeDialog>())
{
    m_ui->setupUi(this);
    setObjectName("CDownloadByTimeDialog");
    setWindowTitle(QString());
    m_ui->downloadButton->setObjectName("CommonToolButton");
    m_ui->cancelButton->setObjectName("CommonToolButton");
    // Without a record the editors keep the limits and values of the form.
    if (record) {
        const QDateTime begin = QDateTime::fromSecsSinceEpoch(record->StartTime);
        const QDateTime end = QDateTime::fromSecsSinceEpoch(record->EndTime);
        for (QDateTimeEdit *edit : {m_ui->beginEdit, m_ui->endEdit}) {
            // The limits come before the values, because the editor fits a value into the range
            // that is in force when it is set.
            edit->setMinimumDateTime(begin);
            edit->setMaximumDateTime(end);
        }
        m_ui->beginEdit->setDateTime(begin);
        m_ui->endEdit->setDateTime(end);
    }
    connect(m_ui->downloadButton, &QToolButton::clicked, this, &CDownloadByTimeDialog::onOK);
    connect(m_ui->cancelButton, &QToolButton::clicked, this, &CDownloadByTimeDialog::onCancel);
}

CDownloadByTimeDialog::~CDownloadByTimeDialog() = default;

QDateTime CDownloadByTimeDialog::beginDateTime() const
{
    return m_ui->beginEdit->dateTime();
}

QDateTime CDownloadByTimeDialog::endDateTime() const
{
    return m_ui->endEdit->dateTime();
}

void CDownloadByTimeDialog::onOK()
{
    // Moving the focus takes over a value still being typed.
    if (m_ui->beginEdit->hasFocus())
        m_ui->endEdit->setFocus();
    else
        m_ui->beginEdit->setFocus();
    m_ui->beginEdit->interpretText();
    m_ui->endEdit->interpretText();
    // Equal times are refused too, since they would select an empty span.
    if (beginDateTime() >= endDateTime()) {
        FancyMessageBox::showMessage(tr("Begin time must be earlier end time."));
        return;
    }
    accept();
}

void CDownloadByTimeDialog::onCancel()
{
    reject();
}
