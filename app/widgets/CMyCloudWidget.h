#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class CMyCloudWidget;
}

// The page of function 16: a form for a cloud server's address, port, user
// name and password with an "OK" button. The page only holds the form;
// nothing in the program reads or writes its fields.
class CMyCloudWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CMyCloudWidget(QWidget *parent = nullptr);
    ~CMyCloudWidget() override;

    Ui::CMyCloudWidget *form() const { return m_ui.get(); }

private:
    std::unique_ptr<Ui::CMyCloudWidget> m_ui;
};
