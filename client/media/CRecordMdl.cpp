#include "CRecordMdl.h"

CRecordMdl::~CRecordMdl()
{
    stopRecordThread();
}

void CRecordMdl::startRecordThread()
{
    m_stop.store(false);
}

void CRecordMdl::stopRecordThread()
{
    m_stop.store(true);
}
