#include "CVoiceControl.h"

CVoiceControl::CVoiceControl() : QMenu(nullptr)
{
    setFixedSize(30, 70);
}
