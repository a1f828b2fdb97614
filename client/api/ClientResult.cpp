/*
 * Maps the cloud library's zero and negative answers to the client's HALVO_CLIENT_ERROR codes with
 * one switch, where several codes share the connection error; -22, for example, becomes -7.
 */
#include "ClientResult.h"

#include "HalvoClient.h"

int TranslateCloudResult(int cloudCode)
{
    if (cloudCode > 0)
        return cloudCode;
    switch (cloudCode) {
    case -30:
    case -11:
    case -10:
    case -9:
    case -6:
    case -5:
    case -4:
    case -3:
    case -2:
        return HALVO_CLIENT_ERROR_CONNECT_SERVER;
    case -22:
        return HALVO_CLIENT_ERROR_PASSWORD;
    case -21:
        return HALVO_CLIENT_ERROR_USER_NOTEXIST;
    case -12:
        return HALVO_CLIENT_ERROR_TIMEOUT;
    case -1:
        return HALVO_CLIENT_ERROR_UNKNOWN;
    // An answer of 0 also ends here, because only answers above 0 return early, so it becomes -1
    // like an unlisted negative code.
    default:
        return HALVO_CLIENT_ERROR_INVALID_PARAM;
    }
}
