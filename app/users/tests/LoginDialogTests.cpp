/*
 * Drives the login dialog against a scripted ClientServices and checks what it sends, shows and
 * writes to the settings file. SetUp installs callbacks that log a login request before judging
 * it, so a test can tell a refusal by the library from one made by the dialog itself. Settings are
 * written before the dialog is built, because the tests expect it to start from the stored values.
 * Whether the dialog is shown matters as well: an accepted login stores its data when visible,
 * while a hidden one leaves the file as it was.
 */
#include "CLoginDlg.h"

#include "CMainIni.h"
#include "ClientServices.h"
#include "FancyMessageBox.h"
#include "StringCipher.h"

#include "AppPaths.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <string>

namespace {

// Filled by position in the userLogin callback, so the member order has to stay user, password,
// server, type, although the callback itself receives the type before the server.
struct LoginCall
{
    QByteArray user, password, server;
    int type;
};

// A login dialog over a scripted library that accepts one user and
// password, with a fresh settings file for every test.
class LoginDialogTest : public ::testing::Test
{
protected:
    // Also called by hand at the top of table loops, so it has to leave a clean state however
    // often it runs within one test.
    void SetUp() override
    {
        calls.clear();
        QFile::remove(CMainIni::appSettingsPath());
        CMainIni::resetForTest();
        ClientServices services;
        services.getPlatformCap = [] { return 3; };
        services.userLogin = [this](const QByteArray &u, const QByteArray &p, int type, const QByteArray &server) {
            calls.append({u, p, server, type});
            // The name is judged before the password: "ghost" with the right password still yields
            // -8, and -7 is only reachable for "admin".
            if (u != "admin")
                return -8;
            return p == "secret" ? 1 : -7;
        };
        services.getErrorText = [](int code) {
            return code == -8 ? QStringLiteral("User Not Exist") : QStringLiteral("Invalid Password");
        };
        ClientServices::setCurrent(services);
    }
    // The installed callbacks capture this fixture, so they are replaced before it is destroyed.
    void TearDown() override { ClientServices::setCurrent(ClientServices()); }

    // Stores a login the way an earlier session would have left it. An empty password skips the
    // cipher and is stored as an empty string. A failed ASSERT_TRUE returns from this helper only,
    // so the settings then stay unwritten while the calling test goes on.
    void remember(const QString &user, const QString &password, int type, bool save)
    {
        QString cipher;
        if (!password.isEmpty()) {
            ASSERT_TRUE(EncryptUserPassword(password, cipher));
        }
        CMainIni::setLoginConfig(user, cipher, type);
        CMainIni::setSavePassword(save);
    }
    static QString toast() { return FancyMessageBox::Instance()->text(); }

    QList<LoginCall> calls;
};

} // namespace

TEST_F(LoginDialogTest, VisibleLoginRemembersWhatTheOperatorAskedFor)
{
    struct Case
    {
        const char *name;
        const char *user;
        const char *password;
        bool save;
        bool accepted;
        // A null toast means the message is not compared for that row.
        const char *toast;
    } cases[] = {
        {"remembered password", "admin", "secret", true, true, nullptr},
        {"password not kept", "admin", "secret", false, true, nullptr},
        {"wrong password", "admin", "nope", true, false, "Invalid Password"},
        {"unknown user", "ghost", "secret", true, false, "User Not Exist"},
        {"empty user", "", "secret", true, false, "Identification failed: user is empty!"},
    };
    for (const Case &c : cases) {
        SetUp();
        CLoginDlg dialog;
        dialog.show();
        dialog.userNameEdit()->setText(QLatin1String(c.user));
        dialog.passwordEdit()->setText(QLatin1String(c.password));
        dialog.savePasswordBox()->setChecked(c.save);
        EXPECT_EQ(dialog.onAccept(), c.accepted) << c.name;
        // The return value of onAccept and the dialog's result code have to agree, since a caller
        // may look at either.
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted) << c.name;
        // An empty name is refused by the dialog before the library is asked, hence no call for
        // that row.
        EXPECT_EQ(calls.size(), QLatin1String(c.user).isEmpty() ? 0 : 1) << c.name;
        if (c.toast) {
            EXPECT_EQ(toast(), QLatin1String(c.toast)) << c.name;
        }
        // Read through a separate QSettings object, so the check does not depend on the getters of
        // CMainIni.
        QSettings ini(CMainIni::appSettingsPath(), QSettings::IniFormat);
        const QString stored = ini.value(QStringLiteral("Login/password")).toString();
        if (!c.accepted) {
            EXPECT_FALSE(ini.contains(QStringLiteral("Login/username"))) << c.name; // nothing written
            EXPECT_TRUE(dialog.isVisible()) << c.name;
            continue;
        }
        EXPECT_EQ(ini.value(QStringLiteral("Login/username")).toString(), QLatin1String(c.user)) << c.name;
        EXPECT_EQ(ini.value(QStringLiteral("Login/savepassword")).toBool(), c.save) << c.name;
        if (c.save) {
            // Enciphered, never in the clear.
            EXPECT_NE(stored, QLatin1String(c.password)) << c.name;
            QString clear;
            ASSERT_TRUE(DecryptUserPassword(stored, clear)) << c.name;
            EXPECT_EQ(clear, QLatin1String(c.password)) << c.name;
        } else {
            // Holds both for a missing key and for an empty value, as either reads back as an
            // empty string.
            EXPECT_TRUE(stored.isEmpty()) << c.name;
        }
    }
}

TEST_F(LoginDialogTest, StartsFromTheRememberedLogin)
{
    struct Case
    {
        const char *name;
        int type;
        bool save;
        // Differs from the remembered type in the last row: type 3 has no entry in the dialog's
        // list, so 0 is sent instead.
        int sentType;
        bool cloudWidgets;
        const char *server;
    } cases[] = {
        {"local, password kept", 0, true, 0, false, ""},
        {"cloud account", 1, true, 1, true, "127.0.0.1"},
        {"password not kept", 0, false, 0, false, ""},
        {"type without a row", 3, true, 0, false, ""},
    };
    for (const Case &c : cases) {
        SetUp();
        // The enciphered password is stored even when save is false, so that row proves the dialog
        // goes by the flag and not by the presence of a password.
        remember(QStringLiteral("admin"), QStringLiteral("secret"), c.type, c.save);
        CLoginDlg dialog;
        EXPECT_EQ(dialog.userNameEdit()->text(), QStringLiteral("admin")) << c.name;
        EXPECT_EQ(dialog.passwordEdit()->text(), c.save ? QStringLiteral("secret") : QString()) << c.name;
        // isVisibleTo asks whether the widget would appear if the dialog were shown. Plain
        // isVisible would be false for every child here, because the dialog stays hidden.
        EXPECT_FALSE(dialog.accountTypeBox()->isVisibleTo(&dialog)) << c.name;
        EXPECT_EQ(dialog.registerLabel()->isVisibleTo(&dialog), c.cloudWidgets) << c.name;
        EXPECT_EQ(dialog.noAccountLabel()->isVisibleTo(&dialog), c.cloudWidgets) << c.name;
        // The silent login of the hidden dialog sends what is remembered and
        // writes nothing.
        const QByteArray before = [] {
            QFile f(CMainIni::appSettingsPath());
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        // The return value is left aside on purpose: the row without a password is rejected with
        // -7 and the others are accepted, yet the file and result checks below hold for both.
        dialog.onAccept();
        ASSERT_EQ(calls.size(), 1) << c.name;
        EXPECT_EQ(calls[0].type, c.sentType) << c.name;
        EXPECT_EQ(calls[0].password, c.save ? QByteArray("secret") : QByteArray()) << c.name;
        EXPECT_EQ(calls[0].server, QByteArray(c.server)) << c.name;
        QFile after(CMainIni::appSettingsPath());
        after.open(QIODevice::ReadOnly);
        EXPECT_EQ(after.readAll(), before) << c.name;
        EXPECT_NE(dialog.result(), QDialog::Accepted) << c.name;
    }
}

TEST_F(LoginDialogTest, UnreadableRememberedPasswordLeavesTheFieldEmpty)
{
    // Three ways to be malformed: characters outside hex, an odd number of digits, and sixteen
    // valid digits followed by two invalid ones.
    for (const char *bad : {"not hex", "ABC", "0011223344556677ZZ"}) {
        SetUp();
        CMainIni::setLoginConfig(QStringLiteral("admin"), QLatin1String(bad), 0);
        CMainIni::setSavePassword(true);
        CLoginDlg dialog;
        EXPECT_TRUE(dialog.passwordEdit()->text().isEmpty()) << bad;
    }
}

TEST_F(LoginDialogTest, ReturnInThePasswordFieldLogsIn)
{
    CLoginDlg dialog;
    dialog.show();
    dialog.userNameEdit()->setText(QStringLiteral("admin"));
    dialog.passwordEdit()->setText(QStringLiteral("secret"));
    QTest::keyClick(dialog.userNameEdit(), Qt::Key_Return);
    EXPECT_TRUE(calls.isEmpty());
    QTest::keyClick(dialog.passwordEdit(), Qt::Key_Return);
    // Exactly one call: a key press that reached the login by two routes would show up here as 2.
    EXPECT_EQ(calls.size(), 1);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// The register link and the licence come from an editable settings file:
// only a web address becomes a link, escaped, and the licence is plain text.
TEST_F(LoginDialogTest, SettingsTextsNeverBecomeMarkupOrLocalLinks)
{
    struct Case
    {
        QString address;
        bool link;
    } cases[] = {
        {QStringLiteral("https://127.0.0.1/register"), true},
        {QStringLiteral("http://127.0.0.1/r?a=1&b=2"), true},
        {QStringLiteral("file:///etc/passwd"), false},
        {QStringLiteral("\"><b>bold</b>"), false},
    };
    for (const Case &c : cases) {
        CMainIni::setValue(SettingsKeys::CloudRegisterUrl, c.address);
        CMainIni::setValue(SettingsKeys::LoginLicence, QStringLiteral("<img src=x><b>Licence</b>"));
        CLoginDlg dialog;
        const QString text = dialog.registerLabel()->text();
        EXPECT_EQ(text.contains(QStringLiteral("<a href")), c.link) << c.address.toStdString();
        // A link contributes two angle brackets, one for its opening and one for its closing tag.
        // Zero for a refused address shows that the markup in the last row was not copied through.
        EXPECT_EQ(text.count(QLatin1Char('<')), c.link ? 2 : 0) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Register"))) << text.toStdString();
        if (c.link) {
            // Matters for the second address, whose ampersand has to appear in escaped form.
            EXPECT_TRUE(text.contains(c.address.toHtmlEscaped())) << text.toStdString();
        }
        const auto *licence = dialog.findChild<QLabel *>(QStringLiteral("Licence"));
        ASSERT_NE(licence, nullptr);
        EXPECT_EQ(licence->textFormat(), Qt::PlainText);
    }
}

// With the name preset by the last login, only the password needs typing.
TEST_F(LoginDialogTest, APresetNamePutsTheCursorInThePasswordField)
{
    for (const QString &name : {QStringLiteral("admin"), QString()}) {
        remember(name, QString(), 0, false);
        CLoginDlg dialog;
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        const auto focused = [&] {
            return dialog.focusWidget() ? dialog.focusWidget()->objectName().toStdString() : std::string("nothing");
        };
        if (name.isEmpty()) {
            EXPECT_NE(dialog.focusWidget(), dialog.passwordEdit()) << "without a name, the name comes first";
        } else {
            // Polled, because the focus may only arrive while events are processed after the show.
            EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.focusWidget() == dialog.passwordEdit(); }))
                << "focus on " << focused();
        }
    }
}

// After repeated failures the library holds back the name's next attempt:
// the dialog says how long instead of waiting, and logs in once it is over.
TEST_F(LoginDialogTest, AHeldBackLoginSaysHowLongToWait)
{
    int waitMs = 0;
    ClientServices services = ClientServices::current();
    // Copied out before the member is replaced; calling services.userLogin from inside the wrapper
    // would make it call itself.
    const auto login = services.userLogin;
    // The third failure of the name starts a wait of 3.5 s.
    services.userLogin = [&](const QByteArray &u, const QByteArray &p, int type, const QByteArray &server) {
        const int result = login(u, p, type, server);
        // The inner login has already logged this call, so the size is 3 during the third attempt
        // and the wait starts with that very failure.
        if (result != 1 && calls.size() >= 3)
            waitMs = 3500;
        return result;
    };
    services.loginWait = [&](const QByteArray &user) { return user == "admin" ? waitMs : 0; };
    ClientServices::setCurrent(services);
    CLoginDlg dialog;
    dialog.userNameEdit()->setText(QStringLiteral("admin"));
    dialog.passwordEdit()->setText(QStringLiteral("wrong"));
    for (int k = 0; k < 2; ++k) {
        EXPECT_FALSE(dialog.onAccept());
        EXPECT_EQ(toast(), QStringLiteral("Invalid Password")) << k;
    }
    EXPECT_FALSE(dialog.onAccept());
    // The wait is rounded up to whole seconds: 3500 ms reads as 4 s, so the operator is not told
    // to retry too early.
    EXPECT_EQ(toast(), QStringLiteral("Invalid Password\nToo many failed logins: try again in 4 s"));
    dialog.passwordEdit()->setText(QStringLiteral("secret"));
    // Even the right password is turned away while the wait lasts, and the count below stays at 3.
    EXPECT_FALSE(dialog.onAccept());
    EXPECT_EQ(calls.size(), 3) << "the library is not asked while the wait lasts";
    EXPECT_EQ(toast(), QStringLiteral("Too many failed logins: try again in 4 s"));
    waitMs = 0;
    EXPECT_TRUE(dialog.onAccept());
    EXPECT_EQ(calls.size(), 4);
}
