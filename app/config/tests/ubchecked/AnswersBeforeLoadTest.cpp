// The device-user dialogs take a device's answer at any time, also one that
// arrives before the dialog loaded its buffers (built with the trapping
// undefined-behaviour checks, so a null buffer handed to memset stops here).
#include "CUserManagerAddGroup.h"
#include "CUserManagerAddUser.h"
#include "CUserManagerDeleteGroup.h"
#include "CUserManagerModifyPassword.h"
#include "CUserManagerModifyUser.h"
#include "FacadeTestSupport.h"
#include "FancyMessageBox.h"

#include <functional>

class AnswersBeforeLoad : public facadetest::FacadeFixture
{
};

TEST_F(AnswersBeforeLoad, EveryUserDialogTakesAnAnswerBeforeItsFirstLoad)
{
    struct Case
    {
        const char *name;
        // Gives the dialog the result and returns that same dialog as its base class, by way of
        // the comma operator, so the loop can inspect it without knowing its type.
        std::function<CDeviceUserDialog *(int result)> answer;
        const char *success;
    };
    // No dialog loads its buffers here, which is the state under test. The lambdas hold references
    // to these objects, and addGroup serves two cases, adding and modifying a group.
    CUserManagerAddUser addUser;
    CUserManagerAddGroup addGroup;
    CUserManagerDeleteGroup deleteGroup;
    CUserManagerModifyPassword password;
    CUserManagerModifyUser modifyUser;
    const Case cases[] = {
        {"add user", [&](int r) { return addUser.onUpdateAddUserResult(r), &addUser; }, "Add User Success!"},
        {"add group", [&](int r) { return addGroup.onUpdateAddGroupResult(r), &addGroup; }, "Add Group Success!"},
        {"modify group", [&](int r) { return addGroup.onUpdateModifyGroupResult(r), &addGroup; },
         "Modify Group Success!"},
        {"delete group", [&](int r) { return deleteGroup.onUpdateDeleteGroupResult(r), &deleteGroup; },
         "Delete Group Success!"},
        {"password", [&](int r) { return password.onUpdateModifyPasswordResult(r), &password; },
         "Modify Password Success!"},
        {"modify user", [&](int r) { return modifyUser.onUpdateModifyUserResult(r), &modifyUser; },
         "Modify User Success!"},
    };
    for (const Case &c : cases) {
        // 0 stands for a refused request and 1 for a successful one, so both branches of each
        // handler run without buffers.
        for (int result : {0, 1}) {
            // The message box is one shared instance. Clearing its text first means that a success
            // text found afterwards came from this answer and not from an earlier one.
            FancyMessageBox::Instance()->setText(QString());
            CDeviceUserDialog *dialog = c.answer(result);
            // Still null after the answer: the handler coped without a buffer and did not allocate
            // one on the way.
            EXPECT_EQ(dialog->requestBuffer(), nullptr) << c.name;
            // On failure only the success text is ruled out; the wording of the error, or an empty
            // text, is left open.
            if (result > 0)
                EXPECT_EQ(FancyMessageBox::Instance()->text(), QString::fromLatin1(c.success)) << c.name;
            else
                EXPECT_NE(FancyMessageBox::Instance()->text(), QString::fromLatin1(c.success)) << c.name;
        }
    }
}
