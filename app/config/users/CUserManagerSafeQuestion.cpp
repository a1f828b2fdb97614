/*
 * Shows and saves the two security questions of a device, with their answers and, where the device
 * has the ability, a contact and a verification method. readRecord moves the record into the
 * controls, and the index handlers refresh the fields that depend on a list when the user picks
 * another row. OK goes through onSaveConfig, which stops at the first failed check before it hands
 * over to the base class; writeRecord puts the controls back into the same record. Until then the
 * record keeps the stored values, which both showAnswer and writeRecord compare against.
 */
#include "CUserManagerSafeQuestion.h"

#include "ui_CUserManagerSafeQuestion.h"

#include "CConfigTarget.h"
#include "CFramelessPageFrame.h"
#include "CMainIni.h"
#include "CSkinManager.h"
#include "DesMd5.h"
#include "FancyMessageBox.h"

#include <QButtonGroup>
#include <QSignalBlocker>

#include <cstring>

namespace {

constexpr size_t QuestionCount = 0;
// Start, stride and room: seven texts of 256 bytes from byte 4, so question 2 begins at 4 + 2 *
// 256 = 516.
constexpr ConfigTable Questions{4, 256, 7};
constexpr size_t AppVerify = 1800;
constexpr size_t AnswerWidth = 256, ContactWidth = 64;
constexpr size_t Email = 3868, Phone = 3932;
constexpr int ContactAbility = 197;

} // namespace

// The fields of one question: its index in the record and its answer.
struct CUserManagerSafeQuestion::Answer
{
    // This and the next are byte offsets, not values: the selected question is an int32, and its
    // answer text follows 4 bytes later, as with 1804 and 1808.
    size_t question;
    size_t answer;
    QComboBox *list;
    QLineEdit *edit;
    QLineEdit *confirm;
};

CUserManagerSafeQuestion::CUserManagerSafeQuestion()
    : CConfigPageBase(nullptr), ui(std::make_unique<Ui::CUserManagerSafeQustion>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowContextHelpButtonHint);
    setWindowTitle(tr("Safe Qustion"));
    setWindowIcon(QIcon(CSkinManager::skinPath() + QStringLiteral("/icons/torvin.png")));
    // The dialog family's band, rounded mask and drag for a window that is
    // not a dialog.
    new CFramelessPageFrame(this);
    initConfigBuffer(Type, &m_pConfig, Length);
    m_phoneOption = CMainIni::getLanguage() == QLatin1String("SimpChinese");
    ui->btnOK->setObjectName(QStringLiteral("CommonToolButton"));
    ui->btnCancel->setObjectName(QStringLiteral("CommonToolButton"));
    if (m_phoneOption)
        ui->comboBoxContact->addItem(tr("PhoneNum"));
    ui->comboBoxContact->addItem(tr("SafeEmail"));
    // The group makes the two buttons exclusive wherever they sit in the form, so writeRecord
    // needs to ask only one of them.
    m_verify = new QButtonGroup(this);
    m_verify->addButton(ui->radioButtonApp, 0);
    m_verify->addButton(ui->radioButtonContact, 1);
    for (QLineEdit *e : {ui->lineEditAnswer1, ui->lineEditConfirm1, ui->lineEditAnswer2, ui->lineEditConfirm2})
        e->setEchoMode(QLineEdit::Password);

    // Connected after the contact list is filled, so that adding its items does not run the
    // handler. The handlers are not declared as slots, so setupUi does not connect them by name;
    // declared as slots, they could be connected twice.
    connect(ui->comboBoxContact, &QComboBox::currentIndexChanged, this,
            &CUserManagerSafeQuestion::on_comboBoxContact_currentIndexChanged);
    connect(ui->comboBoxQuestion1, &QComboBox::currentIndexChanged, this,
            &CUserManagerSafeQuestion::on_comboBoxQuestion1_currentIndexChanged);
    connect(ui->comboBoxQuestion2, &QComboBox::currentIndexChanged, this,
            &CUserManagerSafeQuestion::on_comboBoxQuestion2_currentIndexChanged);
    connect(ui->btnOK, &QPushButton::clicked, this, &CUserManagerSafeQuestion::on_btnOK_clicked);
    connect(ui->btnCancel, &QPushButton::clicked, this, &CUserManagerSafeQuestion::on_btnCancel_clicked);
}

CUserManagerSafeQuestion::~CUserManagerSafeQuestion() = default;

// Row 0 counts as no question: it empties and disables both fields. The stored answer appears only
// for the stored question; with 2 stored, choosing 3 gives empty fields and going back to 2 brings
// the stored text back.
void CUserManagerSafeQuestion::showAnswer(const Answer &a, int index)
{
    const ConfigRecord r = record();
    const bool chosen = index != 0;
    const QString text = index == r.int32(a.question) && chosen ? r.text(a.answer, AnswerWidth) : QString();
    a.edit->setText(text);
    a.confirm->setText(text);
    a.edit->setEnabled(chosen);
    a.confirm->setEnabled(chosen);
}

void CUserManagerSafeQuestion::readRecord(int)
{
    const ConfigRecord r = record();
    m_contactAbility = CConfigTarget::current().ability(ContactAbility);
    setFixedSize(630, m_contactAbility ? 600 : 380);
    ui->groupBoxVerify->setVisible(m_contactAbility);
    ui->groupBoxContact->setVisible(m_contactAbility);

    const int count = r.count(QuestionCount, Questions.room);
    const Answer answers[] = {{1804, 1808, ui->comboBoxQuestion1, ui->lineEditAnswer1, ui->lineEditConfirm1},
                              {2320, 2324, ui->comboBoxQuestion2, ui->lineEditAnswer2, ui->lineEditConfirm2}};
    for (const Answer &a : answers) {
        // Blocked because rebuilding the list would run the index handler; the answer fields are
        // set directly below.
        const QSignalBlocker block(a.list);
        a.list->clear();
        for (int i = 0; i < count; ++i)
            a.list->addItem(r.entry(Questions, i).text(0, Questions.stride));
        const int stored = r.int32(a.question);
        // An index outside the listed questions selects nothing: with 5 questions, a stored 3
        // selects row 3 and a stored 9 gives -1.
        a.list->setCurrentIndex(stored >= 0 && stored < count ? stored : -1);
        const bool chosen = stored != 0;
        a.edit->setText(chosen ? r.text(a.answer, AnswerWidth) : QString());
        a.confirm->setText(a.edit->text());
        a.edit->setEnabled(chosen);
        a.confirm->setEnabled(chosen);
    }

    if (m_contactAbility) {
        ui->btnCancel->hide();
        const QString phone = r.text(Phone, ContactWidth);
        // The content field is set here together with the row, so the list's handler must not run.
        const QSignalBlocker block(ui->comboBoxContact);
        // A stored phone number takes precedence over the email address, which is why writeRecord
        // empties the field that is not in use.
        if (m_phoneOption && !phone.isEmpty()) {
            ui->comboBoxContact->setCurrentIndex(0);
            ui->lineEditContent->setText(phone);
        } else {
            // The email entry is row 1 behind the phone entry, or row 0 when it is the only one.
            ui->comboBoxContact->setCurrentIndex(m_phoneOption ? 1 : 0);
            ui->lineEditContent->setText(r.text(Email, ContactWidth));
        }
    } else {
        ui->btnCancel->show();
    }
    // Also while hidden: the method is written in any case, and must then be
    // the device's own.
    (r.int32(AppVerify) != 0 ? ui->radioButtonApp : ui->radioButtonContact)->setChecked(true);
}

void CUserManagerSafeQuestion::on_comboBoxQuestion1_currentIndexChanged(int index)
{
    showAnswer({1804, 1808, ui->comboBoxQuestion1, ui->lineEditAnswer1, ui->lineEditConfirm1}, index);
}

void CUserManagerSafeQuestion::on_comboBoxQuestion2_currentIndexChanged(int index)
{
    showAnswer({2320, 2324, ui->comboBoxQuestion2, ui->lineEditAnswer2, ui->lineEditConfirm2}, index);
}

bool CUserManagerSafeQuestion::phoneChosen() const
{
    // Row 0 is the phone entry only if the constructor added one; otherwise it is the email
    // address.
    return m_phoneOption && ui->comboBoxContact->currentIndex() == 0;
}

void CUserManagerSafeQuestion::on_comboBoxContact_currentIndexChanged(int)
{
    const ConfigRecord r = record();
    ui->lineEditContent->setText(r.text(phoneChosen() ? Phone : Email, ContactWidth));
}

QString CUserManagerSafeQuestion::validationMessage() const
{
    const int q1 = ui->comboBoxQuestion1->currentIndex(), q2 = ui->comboBoxQuestion2->currentIndex();
    // Comes before the test for unset questions, so two lists both on row 0 give this message and
    // not the next one.
    if (q1 == q2)
        return tr("Security issues cannot be the same!");
    if (q1 == 0 || q2 == 0)
        return tr("Security issues must be set!");
    if (ui->lineEditAnswer1->text() != ui->lineEditConfirm1->text() ||
        ui->lineEditAnswer2->text() != ui->lineEditConfirm2->text())
        return tr("Answer do not match!");
    if (ui->lineEditAnswer1->text().isEmpty() || ui->lineEditAnswer2->text().isEmpty())
        return tr("Answer cannot be empty!");
    if (m_contactAbility && ui->lineEditContent->text().isEmpty())
        return tr("Contact cannot be empty!");
    // Only the length is tested, 11 characters; what the characters are is not looked at.
    if (m_contactAbility && phoneChosen() && ui->lineEditContent->text().size() != 11)
        return tr("Phone Number error!");
    return QString();
}

void CUserManagerSafeQuestion::onSaveConfig()
{
    if (!saveAllowed())
        return;
    const QString message = validationMessage();
    if (!message.isEmpty()) {
        FancyMessageBox::showMessage(message);
        return;
    }
    // Validation has to be finished by here, since writeRecord checks nothing itself and returns
    // true in every case.
    CConfigPageBase::onSaveConfig();
    close();
}

bool CUserManagerSafeQuestion::writeRecord()
{
    ConfigRecord r = record();
    const auto writeAnswer = [&r](size_t question, size_t answer, const QComboBox *list, const QLineEdit *edit) {
        r.setInt32(question, list->currentIndex());
        const QByteArray text = edit->text().toUtf8();
        // Starts as 256 zero bytes, so a shorter text or the hash leaves nothing of the previous
        // answer behind it.
        QByteArray field(AnswerWidth, '\0');
        // An unchanged field still holds the text loaded from the record, already a hash by this
        // page's own writing. It is written back as it is, because hashing it again would change
        // the answer.
        if (edit->text() == r.text(answer, AnswerWidth)) {
            field.replace(0, int(qMin<qsizetype>(text.size(), AnswerWidth)), text.left(AnswerWidth));
        } else {
            // Answers go to the device only as their hash, never in clear.
            char hash[8];
            MakeDevicePasswordHash(hash, text.constData());
            field.replace(0, 8, QByteArray(hash, 8));
        }
        r.setBytes(answer, field);
    };
    writeAnswer(1804, 1808, ui->comboBoxQuestion1, ui->lineEditAnswer1);
    writeAnswer(2320, 2324, ui->comboBoxQuestion2, ui->lineEditAnswer2);
    if (m_contactAbility) {
        // A text of the field's width or more fills it without a NUL.
        QByteArray contact = ui->lineEditContent->text().toUtf8().left(int(ContactWidth));
        contact = contact.leftJustified(int(ContactWidth), '\0');
        // One contact is stored at a time. If an old phone number stayed beside a new email
        // address, readRecord would show the number again where the phone option exists.
        const bool phone = phoneChosen();
        r.setBytes(phone ? Phone : Email, contact);
        r.setBytes(phone ? Email : Phone, QByteArray(int(ContactWidth), '\0'));
    }
    r.setInt32(AppVerify, ui->radioButtonApp->isChecked() ? 1 : 0);
    return true;
}

void CUserManagerSafeQuestion::on_btnOK_clicked()
{
    onSaveConfig();
}

void CUserManagerSafeQuestion::on_btnCancel_clicked()
{
    close();
}
