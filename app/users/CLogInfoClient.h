#pragma once

#include "HalvoClient.h"

#include <QDateTime>
#include <QWidget>

#include <memory>

class QStandardItemModel;
namespace Ui {
class CLogInfoClient;
}

// The client tab of the log page: the user's own operation log, searched by
// time range and operation, 128 entries to a page, and the page shown written
// to a text file. GUI thread only; the log manager answers on it.
class CLogInfoClient : public QWidget
{
    Q_OBJECT
public:
    static constexpr int PageSize = 128;

    explicit CLogInfoClient(QWidget *parent = nullptr);
    ~CLogInfoClient() override;

    // The text of an operation code in the Type column; empty for others.
    static QString operationText(int code);
    // The Remark column for an entry's info text.
    static QString remarkText(const QString &info);

public slots:
    void onChangeTypeItem(int index);
    void onChangeSubTypeItem(int index);
    void onBeginDateTimeChanged(const QDateTime &time);
    void onEndDateTimeChanged(const QDateTime &time);
    void onSearchLogInfo();
    void onSearchPreviousLogInfo();
    void onSearchNextLogInfo();
    void onClearLogInfo();
    void onQueryLogInfoResult(Halvo_LogInfo info);
    void ongetQueryLogInfoNumResult(int pageIndex, int count, int firstId, int lastId);
    void onExportClientLogInfo();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void query(int move);

    std::unique_ptr<Ui::CLogInfoClient> m_ui;
    QStandardItemModel *m_model = nullptr;
};
