/*
 * Lets the user edit the presets of one cruise and emits each change as cruiseControl, with
 * command 19 to add, 20 to remove and 21 to clear. The cruise number is set by the caller through
 * setCruise and cannot be typed, while preset and stay time are read from the form at the moment
 * of the click.
 */
#include "CPointTourDialog.h"

#include "CMainIni.h"
#include "CSkinManager.h"
#include "FancyMessageBox.h"
#include "ui_CPointTourDialog.h"

#include <QRegularExpressionValidator>
#include <QToolButton>

namespace {
// Empty, non-numeric or overflowing text gives 0, which callers cannot tell from a typed 0.
int decimal(const QString &text)
{
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    return ok ? v : 0;
}
} // namespace

CPointTourDialog::CPointTourDialog(QWidget *parent) : CBoxDialog(parent), m_ui(new Ui::CPointTourDialog)
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("BoxDialog_CPointTourDialog"));
    m_ui->m_leCruise->setEnabled(false);
    m_ui->m_leCruise->setText(QStringLiteral("1"));
    // Entries start at 1 and their text is the preset number, which is why preset() reads the text
    // and not the row index.
    for (int i = 1; i <= 255; ++i)
        m_ui->m_cmbPreset->addItem(QString::number(i));
    // Limits typing to two digits without a leading zero. It does not replace the range check in
    // onAddPreset, because an empty or half-typed field is still possible.
    m_ui->m_leStayTime->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[1-9][0-9]")), m_ui->m_leStayTime));
    m_ui->m_leStayTime->setText(QStringLiteral("5"));

    m_close = addTitleCloseButton();

    for (QToolButton *b : {m_ui->m_btnAdd, m_ui->m_btnRemove, m_ui->m_btnClear})
        b->setObjectName(QStringLiteral("CommonToolButton"));

    connect(m_ui->m_btnAdd, &QToolButton::clicked, this, &CPointTourDialog::onAddPreset);
    connect(m_ui->m_btnRemove, &QToolButton::clicked, this, &CPointTourDialog::onRemovePreset);
    connect(m_ui->m_btnClear, &QToolButton::clicked, this, &CPointTourDialog::onClearPreset);
    connect(m_close, &QToolButton::clicked, this, &CPointTourDialog::onBtnClose);
}

// Placed here because the unique_ptr needs the complete Ui class, which the header only declares.
CPointTourDialog::~CPointTourDialog() = default;

void CPointTourDialog::setCruise(int cruise)
{
    m_ui->m_leCruise->setText(QString::number(cruise));
}

int CPointTourDialog::cruise() const
{
    return decimal(m_ui->m_leCruise->text());
}

int CPointTourDialog::preset() const
{
    return decimal(m_ui->m_cmbPreset->currentText());
}

int CPointTourDialog::stayTime() const
{
    return decimal(m_ui->m_leStayTime->text());
}

void CPointTourDialog::onAddPreset()
{
    const int stay = stayTime();
    // Nothing is emitted for a value outside 5 to 99. An empty field reads as 0 and is refused
    // here too.
    if (stay < MinStayTime || stay > MaxStayTime) {
        FancyMessageBox::showMessage(tr("Stay time must be %1 to %2 seconds").arg(MinStayTime).arg(MaxStayTime));
        return;
    }
    emit cruiseControl(19, cruise(), preset(), stay);
    FancyMessageBox::showMessage(tr("Add preset succeed"));
}

void CPointTourDialog::onRemovePreset()
{
    // The stay time goes along unchecked, so a receiver may get 0 or a value outside the limits
    // that adding enforces.
    emit cruiseControl(20, cruise(), preset(), stayTime());
    FancyMessageBox::showMessage(tr("Delete preset succeed"));
}

void CPointTourDialog::onClearPreset()
{
    // Clearing concerns the whole cruise, so preset and stay time are sent as 0.
    emit cruiseControl(21, cruise(), 0, 0);
    FancyMessageBox::showMessage(tr("Clear preset succeed"));
}

void CPointTourDialog::onBtnClose()
{
    close();
}
