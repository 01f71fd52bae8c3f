/*
 * Builds the form body and the request that one site receives for one session. build walks the
 * fixed pair tables on either side of the category, then the sixteen keywords, and appends the
 * site's Hidden text. submission either keeps that body for a POST or appends it to the action URL
 * for a GET.
 */
#include "workbench/formats/requestbody.h"

#include "platform/text.h"
#include "platform/webaddress.h"

namespace requestbody {

namespace {

struct Pair {
  SiteField name;
  SessionKey value;
};

// The category pair sits third; its value comes from the category map, not
// from the session, so it is written apart.
constexpr Pair kBeforeCategory[] = {
    {SiteField::Title_Name, SessionKey::title},
    {SiteField::Url_Name, SessionKey::url},
};

constexpr Pair kAfterCategory[] = {
    {SiteField::Your_Name, SessionKey::name},         {SiteField::Email_Name, SessionKey::email},
    {SiteField::Desc_Name, SessionKey::description},  {SiteField::Last_name, SessionKey::last},
    {SiteField::Company_Name, SessionKey::company},   {SiteField::Address1_name, SessionKey::address1},
    {SiteField::Address2_Name, SessionKey::address2}, {SiteField::City_Name, SessionKey::city},
    {SiteField::State_Name, SessionKey::state},       {SiteField::Zip_Name, SessionKey::zip},
    {SiteField::Phone_Name, SessionKey::phone},       {SiteField::Fax_Name, SessionKey::fax},
    {SiteField::Country_Name, SessionKey::country},
};

// Only the value is form-encoded; the name goes in as the site's bytes. For example, name "t" with
// value "A B" adds "&t=A+B", and an empty name adds nothing.
void addPair(QByteArray &body, const QString &name, const QString &value) {
  if (name.isEmpty()) return;
  body += '&';
  body += text::toBytes(name);
  body += '=';
  body += formEncode(value);
}

}  // namespace

QByteArray formEncode(const QString &value) { return webaddress::formEncode(value).toLatin1(); }

QByteArray build(const SiteDefinition &site, const SessionRecord &session, const QString &category) {
  QByteArray body;
  for (const Pair &p : kBeforeCategory) addPair(body, site[p.name], session[p.value]);
  addPair(body, site[SiteField::Catagory_Name], category);
  for (const Pair &p : kAfterCategory) addPair(body, site[p.name], session[p.value]);
  // Keyword k pairs the site's field for k with the session's key for k, for each k from 1 to 16.
  for (int k = 1; k <= 16; ++k) addPair(body, site[SiteDefinition::keyField(k)], session[SessionRecord::keywordKey(k)]);
  // Hidden is appended as it stands, with no "&" added before it.
  body += text::toBytes(site[SiteField::Hidden]);
  return body;
}

SubmissionRequest submission(const SiteDefinition &site, const SessionRecord &session, const QString &category) {
  SubmissionRequest request;
  request.post = site.isPost();
  request.referer = site[SiteField::Site_Url];
  request.body = build(site, session, category);
  request.url = site[SiteField::cgi_url];
  // For a GET the body text follows the action URL directly, with nothing inserted between them;
  // the body field stays filled as well.
  if (!request.post) request.url += text::fromBytes(request.body);
  return request;
}

}  // namespace requestbody
