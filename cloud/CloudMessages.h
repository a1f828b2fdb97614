#pragma once

#include "CloudTransport.h"
#include "CloudWire.h"
#include "Vaskel.h"

#include <optional>
#include <string>
#include <vector>

// The messages of the cloud-account protocol: builders of the requests and
// readers of the answers. Answers are never trusted for sizes: every count
// is bounded by the room of the caller's records and every text by its field.
namespace vaskel {

// A request body ready to go behind the header once the handshake is done.
struct CloudRequest
{
    int32_t messageId = 0;
    std::vector<uint8_t> body;
    int32_t lengthField = 0; // the XML text's length; 0 for the binary queries

    // Header with the handshake block, then the body.
    std::vector<uint8_t> message(const HandshakeBlock &handshake) const;
};

struct XmlChild
{
    const char *name;
    std::string text;
};

struct PicQuery
{
    std::string name;
    std::string time;
};

// An XML request with one text child per entry; nothing when the printed text
// would not fit the 1024-byte message buffer behind the header.
std::optional<CloudRequest> xmlRequest(int32_t messageId, const char *root, const std::vector<XmlChild> &children);
std::optional<CloudRequest> updateRequest(const std::string &version, const std::vector<PicQuery> &pics);
std::optional<CloudRequest> singleStateQuery(const std::string &serial);
// Serials are appended while the message stays within 8192 bytes with one
// spare byte; the count field always holds `count`.
CloudRequest buildStateQuery(const std::vector<std::string> &serials, int32_t count);

// Text of a NUL-terminated argument; a null pointer is an empty text.
std::string argText(const char *text);
// Text of a fixed record field, read up to its first NUL or its end.
std::string fieldText(const char *field, size_t size);
template <size_t N> std::string fieldText(const char (&field)[N])
{
    return fieldText(field, N);
}

// The login answer into up to 100 records: their number, 0, -21, -22 or -1.
int parseDeviceList(const CloudAnswer &answer, KorvelCloudDeviceInfo *devices);
// 0, or -6 (record untouched) for an answer that is not an update answer.
int parseUpdateReply(const CloudAnswer &answer, KorvelCloudUpdateInfo *update, KorvelCloudPicInfo *pics, int picCount);
// 1 online, 0 offline, -1 without a state.
int readSingleState(const CloudAnswer &answer);
// Fills one state byte per asked serial (0xFF when not answered): 0, or -1.
int readListState(const CloudAnswer &answer, const std::vector<std::string> &serials, unsigned char *states);

// When the bytes received so far hold the whole answer to a request, so an
// exchange need not wait for a silent second (and a pause inside an answer
// cannot cut it short). askedSerials matters for the list-state query only.
AnswerComplete answerCompletion(int32_t requestId, size_t askedSerials = 0);
// Whether the handshake answer is all there.
bool handshakeComplete(const uint8_t *data, size_t size);

} // namespace vaskel
