/*
 * Runs the login dialog against a scripted userLogin service and a settings file that is removed
 * before each case. The tests fill in the form, trigger the login or cancel it, and then compare
 * the dialog's result and visibility with the number of service calls and with what the settings
 * file holds. Log output is collected too, to check that the password never gets into it.
 */
#include "CQivLoginDlg.h"

#include "CMainIni.h"
#include "ClientServices.h"
#include "FancyMessageBox.h"
#include "StringCipher.h"
#include "ui_CQivLoginDlg.h"

#include <QFile>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Global because a Qt message handler is a plain function and cannot carry state of its own.
QStringList g_logged;

void keepMessage(QtMsgType, const QMessageLogContext &, const QString &text)
{
    g_logged.append(text);
}

// The edition login over a scripted library that knows one account, with a
// fresh settings file for every case.
class QivLoginTest : public ::testing::Test
{
protected:
    // Also called by hand inside the table test, so it has to undo all that an earlier case left
    // behind: the count, the file and what CMainIni holds.
    void SetUp() override
    {
        logins = 0;
        QFile::remove(CMainIni::appSettingsPath());
        CMainIni::resetForTest();
        ClientServices services;
        // Counts each request, refused ones too, and keeps type and server for the checks. Only
        // admin with the password secret gets 1.
        services.userLogin = [this](const QByteArray &u, const QByteArray &p, int type, const QByteArray &server) {
            ++logins;
            lastType = type;
            lastServer = server;
            return u == "admin" && p == "secret" ? 1 : -7;
        };
        services.getErrorText = [](int) { return QStringLiteral("Invalid Password"); };
        ClientServices::setCurrent(services);
    }
    // The service lambda holds this, so it is replaced before the fixture is destroyed.
    void TearDown() override { ClientServices::setCurrent(ClientServices()); }

    static QSettings stored() { return QSettings(CMainIni::appSettingsPath(), QSettings::IniFormat); }

    int logins = 0;
    // Starts with a value the dialog does not pass, as does lastServer, so a login that never
    // reached the service cannot look like a correct one.
    int lastType = -1;
    QByteArray lastServer = "unset";
};

} // namespace

TEST_F(QivLoginTest, VisibleLoginRemembersTheAccountAsAskedAndTheNextOpeningShowsIt)
{
    struct Case
    {
        const char *name;
        const char *password;
        bool save;
        bool accepted;
    } cases[] = {
        {"password kept", "secret", true, true},
        {"password not kept", "secret", false, true},
        {"refused", "wrong", true, false},
    };
    for (const Case &c : cases) {
        // The framework prepares the fixture once for the whole test; each table entry needs a
        // fresh start of its own.
        SetUp();
        g_logged.clear();
        // Collects messages only during the dialog's lifetime; the previous handler is back before
        // the checks report anything.
        const QtMessageHandler previous = qInstallMessageHandler(keepMessage);
        {
            CQivLoginDlg dialog;
            dialog.show();
            dialog.form()->UserName->setText(QStringLiteral("admin"));
            dialog.form()->Password->setText(QLatin1String(c.password));
            dialog.form()->isSaveBtn->setChecked(c.save);
            EXPECT_EQ(dialog.onAccept(), c.accepted) << c.name;
            EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted) << c.name;
            EXPECT_EQ(dialog.isVisible(), !c.accepted) << c.name;
        }
        qInstallMessageHandler(previous);
        for (const QString &line : g_logged)
            EXPECT_FALSE(line.contains(QLatin1String(c.password))) << c.name << ": " << line.toStdString();
        EXPECT_EQ(lastType, 0) << c.name;
        EXPECT_TRUE(lastServer.isEmpty()) << c.name;
        if (!c.accepted) {
            EXPECT_EQ(FancyMessageBox::Instance()->text(), QStringLiteral("Invalid Password")) << c.name;
            // The refused case asks for the password to be saved, yet not even the user name may
            // be stored.
            EXPECT_FALSE(stored().contains(QStringLiteral("Login/username"))) << c.name;
            continue;
        }
        const QString cipher = stored().value(QStringLiteral("Login/password")).toString();
        if (c.save) {
            // Being different from the password and deciphering back to it together show that it
            // was stored enciphered, not in clear and not damaged.
            EXPECT_NE(cipher, QLatin1String(c.password)) << c.name;
            QString clear;
            ASSERT_TRUE(DecryptUserPassword(cipher, clear)) << c.name;
            EXPECT_EQ(clear, QLatin1String(c.password)) << c.name;
        } else {
            EXPECT_TRUE(cipher.isEmpty()) << c.name;
        }
        // Resets CMainIni so that the next dialog has to show what reached the file.
        CMainIni::resetForTest();
        CQivLoginDlg next;
        EXPECT_EQ(next.form()->UserName->text(), QStringLiteral("admin")) << c.name;
        EXPECT_EQ(next.form()->isSaveBtn->isChecked(), c.save) << c.name;
        EXPECT_EQ(next.form()->Password->text(), c.save ? QLatin1String(c.password) : QLatin1String()) << c.name;
    }
}

TEST_F(QivLoginTest, EmptyUserIsRefusedWithoutAskingTheLibrary)
{
    CQivLoginDlg dialog;
    dialog.show();
    dialog.form()->UserName->clear();
    dialog.form()->Password->setText(QStringLiteral("secret"));
    EXPECT_FALSE(dialog.onAccept());
    EXPECT_EQ(logins, 0);
    EXPECT_EQ(FancyMessageBox::Instance()->text(), QStringLiteral("Identification failed: user is empty!"));
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(QivLoginTest, HiddenSuccessStoresNothingAndStillReportsSuccess)
{
    CQivLoginDlg dialog;
    // The dialog is never shown in this test, which is the case onAccept() treats differently.
    dialog.form()->UserName->setText(QStringLiteral("admin"));
    dialog.form()->Password->setText(QStringLiteral("secret"));
    EXPECT_TRUE(dialog.onAccept());
    EXPECT_EQ(logins, 1);
    // Passes when the file is absent as well as when it exists without an account.
    EXPECT_FALSE(QFile::exists(CMainIni::appSettingsPath()) && stored().contains(QStringLiteral("Login/username")));
    EXPECT_NE(dialog.result(), QDialog::Accepted);
}

TEST_F(QivLoginTest, ReturnInThePasswordLogsInAndExitOrCloseRejects)
{
    {
        CQivLoginDlg dialog;
        dialog.show();
        dialog.form()->UserName->setText(QStringLiteral("admin"));
        dialog.form()->Password->setText(QStringLiteral("secret"));
        // Return in the user name must not log in; only the password's returnPressed is connected.
        QTest::keyClick(dialog.form()->UserName, Qt::Key_Return);
        EXPECT_EQ(logins, 0);
        QTest::keyClick(dialog.form()->Password, Qt::Key_Return);
        EXPECT_EQ(logins, 1);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    for (const char *button : {"CancelBtn", "CloseBtn"}) {
        CQivLoginDlg dialog;
        dialog.show();
        // Comparing through std::string compares the text; two char pointers would be compared by
        // address.
        QToolButton *b = button == std::string("CloseBtn") ? dialog.form()->CloseBtn : dialog.form()->CancelBtn;
        b->click();
        EXPECT_EQ(dialog.result(), QDialog::Rejected) << button;
        EXPECT_FALSE(dialog.isVisible()) << button;
    }
}

TEST_F(QivLoginTest, EditsTakeAtMostThirtyTwoCharacters)
{
    CQivLoginDlg dialog;
    dialog.show();
    for (QLineEdit *edit : {dialog.form()->UserName, dialog.form()->Password}) {
        edit->clear();
        // Types 40 characters as a user would; the edit drops those after the 32nd.
        QTest::keyClicks(edit, QString(40, QLatin1Char('x')));
        EXPECT_EQ(edit->text().size(), 32);
    }
    EXPECT_EQ(dialog.form()->Password->echoMode(), QLineEdit::Password);
}
