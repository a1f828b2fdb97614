#include "CLoginDeviceMdl.h"

CLoginDeviceMdl::CLoginDeviceMdl(CProcessBase *parent) : CProcessBase(parent, false) {}

void CLoginDeviceMdl::QueueLoginNow(int) {}

void CLoginDeviceMdl::QueueLoginLater(int) {}

void CLoginDeviceMdl::LogoutAndQueueLogin(int) {}

void CLoginDeviceMdl::EnableAutoModifyIp(bool) {}

void CLoginDeviceMdl::StartLinkCheck() {}
