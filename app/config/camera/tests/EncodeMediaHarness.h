/*
 * Stands in for the library's bit-rate functions with two handlers that log each call in requests
 * and return 1, while the values themselves come later through answer() or qualified(). A test
 * first calls show() with a record, then works the controls, reads requests and raises an answer.
 * show() has to come first, because the page getters look the container up in the window and use
 * it without a null check.
 */
#pragma once

// The encode container on the fake host: the media page shown with a
// record, the bit-rate requests it posts and the library's answers to them.
#include "CEncodeConfig.h"
#include "CEncodeMediaConfig.h"
#include "CEncodeSnapShotConfig.h"
#include "CameraPageHarness.h"
#include "EncodeTestRecord.h"

#include <QCheckBox>
#include <QComboBox>

#include <cstring>
#include <vector>

class EncodeMediaHarness : public CameraPageHarness
{
protected:
    static constexpr int Function = 18;
    using E = EncodeConfigInfo;

    struct Request
    {
        int channel, stream, int7;
        bool frameChange;
    };

    // The base SetUp() runs first, then the handlers are installed, so they are in place before a
    // test opens a page. Both capture this and write into the fixture's own members.
    void SetUp() override
    {
        CameraPageHarness::SetUp();
        script().handlers.GetDeviceEncodeConfigBitRateValue = [this](int, int, const void *, int channel, int stream,
                                                                     const void *previous) {
            int int7 = 0;
            // A null previous block is logged as int7 = 0. Otherwise the int at byte 28 is copied
            // out, the eighth int of the block.
            if (previous)
                std::memcpy(&int7, static_cast<const char *>(previous) + 28, 4);
            requests.push_back({channel, stream, int7, false});
            return 1;
        };
        script().handlers.GetDeviceEncodeConfigBitRateValueByFrameChanged =
            [this](int, int, const void *, int channel, const void *format, int stream, int) {
                // Byte 16 is the fifth int, the frame rate in the layout that
                // EncodeTestRecord::format() writes. A null format leaves formatFps at its last
                // value, and show() does not reset it either.
                if (format)
                    std::memcpy(&formatFps, static_cast<const char *>(format) + 16, 4);
                requests.push_back({channel, stream, 0, true});
                return 1;
            };
    }

    CEncodeConfig *container() { return qobject_cast<CEncodeConfig *>(window().page(Function)); }
    CEncodeMediaConfig *media() { return container()->mediaPage(); }
    CEncodeMediaConfig *show(const QByteArray &record, int ch = 1, long device = 1)
    {
        // The host must hold the record before the page opens and reads it. A container still
        // visible from an earlier show() is sent back to the main panel first, so one test can
        // load several records in turn.
        host().setRecord(int(device), ch, CEncodeMediaConfig::Type, record);
        if (QWidget *shown = window().page(Function); shown && shown->isVisible())
            emit container()->returnToMainPanel();
        bind(device, ch);
        open(Function);
        // Drops the requests that opening the page posted, so a test counts just those its own
        // actions cause.
        requests.clear();
        return media();
    }
    QComboBox *combo(const char *name) { return media()->findChild<QComboBox *>(name); }
    QCheckBox *check(const char *name) { return media()->findChild<QCheckBox *>(name); }
    // The record as the page holds it now.
    QByteArray held() { return QByteArray(media()->configBuffer(), E::Length); }
    // A bit-rate answer of the library for the device, channel and stream.
    void answer(int stream, std::vector<int> values, int preset, long device = 1, int channel = 1)
    {
        // The block holds 32 ints, zero where values gives none. Its address is passed on as an
        // integer, so settle() has to run before the block goes out of scope.
        QByteArray block(128, '\0');
        for (size_t i = 0; i < values.size(); ++i)
            put32(block, 4 * i, values[i]);
        script().raise(4, 3, int(device), channel, stream, reinterpret_cast<intptr_t>(block.constData()), 0, preset);
        settle();
    }
    void qualified(int stream, std::vector<int> values, long device = 1, int channel = 1)
    {
        QByteArray block(128, '\0');
        for (size_t i = 0; i < values.size(); ++i)
            put32(block, 4 * i, values[i]);
        // Differs from answer() in the second code, 2 instead of 3, and in the places of the
        // arguments: 41 stands where answer() passes the stream, and the stream goes last.
        script().raise(4, 2, int(device), channel, 41, reinterpret_cast<intptr_t>(block.constData()), 0, stream);
        settle();
    }

    std::vector<Request> requests;
    int formatFps = 0;
};
