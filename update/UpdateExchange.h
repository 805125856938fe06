#pragma once
// The requests of an update. The server ties the file requests and the closing notice to the update
// request through the cookies of one CHttpClient, so the update request, every RequestFile and the
// SendClosingNotice of one run go through the same client object.
#include <string>

#include "net/CHttpClient.h"
#include "update/UpdateReply.h"

// The form body of the update request: serial=..&pwd=..[&notify=1][&batch=1]&clientversion=310. The
// serial number and password go in exactly as typed, unescaped, because the server reads them so.
// The change of user information passes batch false.
std::wstring BuildUpdateRequest(const std::wstring& serial, const std::wstring& password, bool news,
                                bool batch);

// Posts a body from BuildUpdateRequest to "/script/update.php" as one raw field. Returns Perform's
// libcurl code; on 0 the reply is in the client (see ReplyOf).
int SendUpdateRequest(CHttpClient& client, const std::wstring& body);

// Asks "/script/get.php" for the record at this position of the last accepted file list ("f=<index>").
// Returns Perform's libcurl code; on 0 the reply is in the client, to be judged by CheckFileReply.
int RequestFile(CHttpClient& client, int index);

// Tells "/script/get.php" that fetching has ended ("f=-1"). Sent once per accepted file list, also
// after an error; nothing of the reply or the transport's result matters.
void SendClosingNotice(CHttpClient& client);

// The client's last reply as bytes; empty when there is none. Valid until the client's next Perform,
// FreeResponse or destruction.
ReplyBytes ReplyOf(const CHttpClient& client);
