/*
 * Offers a fixed list of security questions while no record is stored. The read handler builds the
 * whole record at once and refuses a request for fewer bytes than that instead of cutting it.
 */
#include "SafeQuestionContent.h"

#include "FixedText.h"
#include "Pardix.h"

namespace pardix {

namespace {

constexpr int QuestionRecord = PARDIX_CMD_MODULE_FIRST + 75;
constexpr int QuestionSize = 4016;

// Item 0 stands for "no question", as the device lists it.
bool readQuestions(const devsim::Device &, int command, int, int size, const QByteArray *stored, QByteArray *record)
{
    if (command != QuestionRecord || stored || size < QuestionSize)
        return false;
    const QStringList questions{
        QStringLiteral("None"),
        QStringLiteral("What is your father's name?"),
        QStringLiteral("What is your mother's name?"),
        QStringLiteral("What is the name of your first school?"),
        QStringLiteral("What was the name of your first pet?"),
        QStringLiteral("In which city were you born?"),
        QStringLiteral("What is your favourite book?"),
    };
    QByteArray r(QuestionSize, '\0');
    auto *p = reinterpret_cast<uint8_t *>(r.data());
    // The count includes item 0, so it is 7 for six real questions.
    RecordField::setInt32(p, QuestionSize, 0, int(questions.size()));
    // The last of the seven texts ends at 4 + 7 * 256 = 1796; an eighth would run over the value
    // at 1800.
    for (int i = 0; i < questions.size(); ++i)
        RecordField::setText(p, QuestionSize, 4 + size_t(i) * 256, 256, questions[i]);
    RecordField::setInt32(p, QuestionSize, 1800, 1);
    *record = r;
    return true;
}

} // namespace

const ContentFamily kSafeQuestionContent = {readQuestions, nullptr};

} // namespace pardix
