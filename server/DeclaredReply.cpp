/*
 * Factory functions for DeclaredReply, each built on Bytes. Every reply starts with status 200 and
 * an octet-stream type. ErrorPage sets the status and an HTML type, and each other factory adds a
 * single drop or stall setting.
 */
#include "server/DeclaredReply.h"

namespace koru::server {

DeclaredReply DeclaredReply::Bytes(std::string body, int status) {
  DeclaredReply reply;
  reply.status = status;
  reply.body = std::move(body);
  return reply;
}

DeclaredReply DeclaredReply::ErrorPage(int status, std::string page) {
  DeclaredReply reply = Bytes(std::move(page), status);
  reply.contentType = "text/html; charset=utf-8";
  return reply;
}

// Status and content type stay at their defaults; only the cut point is set.
DeclaredReply DeclaredReply::DroppedAfter(std::string body, std::size_t sentBytes) {
  DeclaredReply reply = Bytes(std::move(body));
  reply.dropAfter = sentBytes;
  return reply;
}

DeclaredReply DeclaredReply::StalledBefore(std::string body, std::chrono::milliseconds delay) {
  DeclaredReply reply = Bytes(std::move(body));
  reply.delayBeforeHeaders = delay;
  return reply;
}

// stallAt and stallFor are set together.
DeclaredReply DeclaredReply::StalledAfter(std::string body, std::size_t sentBytes,
                                          std::chrono::milliseconds delay) {
  DeclaredReply reply = Bytes(std::move(body));
  reply.stallAt = sentBytes;
  reply.stallFor = delay;
  return reply;
}

}  // namespace koru::server
