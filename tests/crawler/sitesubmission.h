#pragma once
// Sends a site of a saved list the submission the workbench would send it
// for one session, built by the workbench's request builder and sent by the
// HTTP client the workbench uses; the status that came back.

#include <QBuffer>

#include "httpcli.h"
#include "requestbody.h"

inline int submitSession(const SiteDefinition &site) {
  SessionRecord session;
  session[SessionKey::url] = "http://mine.example/";
  session[SessionKey::title] = "Mine";
  session[SessionKey::email] = "me@mine.example";
  session[SessionKey::name] = "Me";
  session[SessionKey::description] = "My site";
  const SubmissionRequest request = requestbody::submission(site, session, "Business");
  THttpCli client;
  QByteArray body, sent = request.body;
  QBuffer bodyStream(&body), postStream(&sent);
  bodyStream.open(QIODevice::WriteOnly);
  postStream.open(QIODevice::ReadOnly);
  client.URL = request.url;
  client.Reference = request.referer;
  client.BodyStream = &bodyStream;
  client.PostStream = &postStream;
  try {
    request.post ? client.FetchPost() : client.FetchGet();
  } catch (const EHttpException &) {
  }
  return client.ResponseCode();
}
