#pragma once

#include "IconButton.h"

class QLineEdit;

// A picture inside the left end of a line edit, for example a user or lock
// sign, and for password edits an optional checkable button at the right end
// (to show or hide the password). Built on the filter field's icon button,
// shown at full strength; it lives as a child of the edit it decorates.
class QPngLineEdit : public IconButton
{
    Q_OBJECT
public:
    QPngLineEdit(QLineEdit *edit, const QString &iconName, bool rightButton = false,
                 const QString &rightIconBase = QString(), const QString &unused1 = QString(),
                 const QString &unused2 = QString());
    ~QPngLineEdit() override;

    static constexpr int ButtonSize = 40;

signals:
    void clickedRightBtn(bool checked);
};
