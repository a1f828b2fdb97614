#pragma once

#include <QScrollArea>

// The scroll area around the plan's tiles; it takes the channels and devices
// dragged out of the device tree.
class CScrollArea : public QScrollArea
{
    Q_OBJECT
public:
    static constexpr const char *MimeFormat = "recordChannel_id";

    explicit CScrollArea(QWidget *parent);

    // The device id and channel of drag data "<id>_<channel>"; false for
    // anything that does not split into two numbers.
    static bool parse(const QByteArray &data, long &device, int &channel);

signals:
    void addDevicePlanByDrag(long device, int channel);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};
