/*
 * Fills the about dialog from a version record. The constructor that takes only a parent hands the
 * application's own record to the other one, which does the work: it sets the texts, turns a web
 * home page into a link and then hides the rows whose value stayed empty. That pass has to follow
 * the texts because it reads them back from the labels. A clicked link arrives in onLinkActivated
 * and is opened through DesktopOpener.
 */
#include "CAboutDialog.h"

#include "CAppVersionInfo.h"
#include "CSkinManager.h"
#include "DesktopOpener.h"
#include "ui_CAboutDialog.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QToolButton>

CAboutDialog::CAboutDialog(QWidget *parent) : CAboutDialog(CAppVersionInfo::Instance()->getVersionInfo(), parent) {}

CAboutDialog::CAboutDialog(const VersionRecord &version, QWidget *parent)
    : CBoxDialog(parent), m_ui(std::make_unique<Ui::CAboutDialog>())
{
    m_ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setObjectName(QStringLiteral("BoxDialog_CAboutDialog"));
    m_ui->labelName->setText(version.appName);
    // The title is the executable's file name up to its first dot: torvin.exe gives torvin.
    setWindowTitle(QFileInfo(QCoreApplication::applicationFilePath()).baseName());
    m_ui->labelLogo->setPixmap(QPixmap(CSkinManager::skinPath() + QStringLiteral("/icons/torvin.png")));

    // An invalid date becomes an empty text, which makes the row loop below hide the release date
    // together with its tag.
    const QString release =
        version.releaseDate.isValid() ? version.releaseDate.toString(QStringLiteral("yyyyMMdd")) : QString();
    m_ui->labelVersion->setText(version.version);
    m_ui->labelReleaseDate->setText(release);
    m_ui->labelEmail->setText(version.email);
    m_ui->labelEmail->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Anything but a web address in the version file is plain text and opens nothing.
    if (DesktopOpener::isWebAddress(version.homepage)) {
        m_ui->labelHomePage->setTextFormat(Qt::RichText);
        m_ui->labelHomePage->setText(DesktopOpener::webLink(version.homepage, version.homepage));
        m_ui->labelHomePage->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
        connect(m_ui->labelHomePage, &QLabel::linkActivated, this, &CAboutDialog::onLinkActivated);
    } else {
        m_ui->labelHomePage->setTextFormat(Qt::PlainText);
        m_ui->labelHomePage->setText(version.homepage);
    }
    const struct
    {
        QLabel *tag, *value;
    } rows[] = {{m_ui->labelVersionTag, m_ui->labelVersion},
                {m_ui->labelReleaseDateTag, m_ui->labelReleaseDate},
                {m_ui->labelEmailTag, m_ui->labelEmail},
                {m_ui->labelHomePageTag, m_ui->labelHomePage}};
    for (const auto &row : rows) {
        const bool shown = !row.value->text().isEmpty();
        row.tag->setVisible(shown);
        row.value->setVisible(shown);
    }
    m_ui->labelTechTag->hide();
    m_ui->labelTech->hide();

    setFixedSize(316, 299);
    QToolButton *close = addTitleCloseButton();
    connect(close, &QToolButton::clicked, this, &CAboutDialog::onBtnClose);
}

// Defaulted here, where Ui::CAboutDialog is complete: the header only declares it, and unique_ptr
// needs the full type to delete it.
CAboutDialog::~CAboutDialog() = default;

void CAboutDialog::onBtnClose()
{
    close();
}

void CAboutDialog::onLinkActivated(const QString &link)
{
    DesktopOpener::open(QUrl(link, QUrl::StrictMode));
}
