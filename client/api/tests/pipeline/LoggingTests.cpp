#include "HalvoClient.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

// The rules are read once per process: each case runs this test again in a
// child process with the rules set, where one start and shut-down of the
// library writes debug lines of the pipeline (halvo.api) and of the login
// module (halvo.connectors).
TEST(Logging, ARuleSilencesOneComponentsLinesAndLeavesTheOthers)
{
    if (qEnvironmentVariableIsSet("TORVIN_LOGGING_CHILD")) {
        ASSERT_EQ(Halvo_Client_Init(0, nullptr, nullptr, HalvoClientType_Torvin), 0);
        ASSERT_EQ(Halvo_Client_UnInit(), 0);
        return;
    }
    const char *apiLine = "halvo.api: CMessageCenter::Release";
    const char *connectorsLine = "halvo.connectors: RegisterAllCallback before";
    struct Case
    {
        const char *rules;
        bool api, connectors;
    } cases[] = {
        {"", true, true},
        {"halvo.connectors.debug=false", true, false},
        {"halvo.api.debug=false", false, true},
        {"halvo.*.debug=false", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("QT_LOGGING_RULES=") + c.rules);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_LOGGING_RULES", c.rules);
        env.insert("QT_MESSAGE_PATTERN", "%{category}: %{message}");
        env.insert("TORVIN_LOGGING_CHILD", "1");
        QProcess child;
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=Logging.ARuleSilencesOneComponentsLinesAndLeavesTheOthers"});
        ASSERT_TRUE(child.waitForFinished(30000));
        ASSERT_EQ(child.exitCode(), 0);
        const QByteArray err = child.readAllStandardError();
        EXPECT_EQ(err.contains(apiLine), c.api) << err.toStdString();
        EXPECT_EQ(err.contains(connectorsLine), c.connectors) << err.toStdString();
    }
}
