// The form submission built for one site and one session.

#include <QTest>

#include "workbench/formats/requestbody.h"

namespace {

// A site naming every form variable "v1" to "v32" in body order, posting.
SiteDefinition fullSite() {
  // The site has two URLs, sixteen named fields and sixteen key fields. Each field's form variable
  // is named after its place in the body.
  SiteDefinition site;
  site.name = QStringLiteral("Full");
  site[SiteField::Site_Url] = QStringLiteral("http://full.example/");
  site[SiteField::cgi_url] = QStringLiteral("http://full.example/cgi-bin/add.cgi");
  const SiteField order[] = {
      SiteField::Title_Name,    SiteField::Url_Name,      SiteField::Catagory_Name, SiteField::Your_Name,
      SiteField::Email_Name,    SiteField::Desc_Name,     SiteField::Last_name,     SiteField::Company_Name,
      SiteField::Address1_name, SiteField::Address2_Name, SiteField::City_Name,     SiteField::State_Name,
      SiteField::Zip_Name,      SiteField::Phone_Name,    SiteField::Fax_Name,      SiteField::Country_Name};
  int i = 1;
  for (SiteField f : order) site[f] = QStringLiteral("v%1").arg(i++);
  // i carries on from 17, so the key fields become v17 to v32.
  for (int k = 1; k <= 16; ++k) site[SiteDefinition::keyField(k)] = QStringLiteral("v%1").arg(i++);
  site.setPost(true);
  return site;
}

// Session values named after their keys ("url" holds "U-url"), so a value in
// the wrong pair shows.
SessionRecord namedSession() {
  SessionRecord session;
  session.name = QStringLiteral("s");
  // A value sent under the wrong form variable shows at once, since each value names its key.
  for (int k = 0; k < SessionRecord::KeyCount; ++k)
    session.values[k] = QStringLiteral("U-") + SessionRecord::keyName(SessionKey(k));
  return session;
}

}  // namespace

class TestRequestBody : public QObject {
  Q_OBJECT

 private slots:
  void pairsComeInTheFormOrder() {
    // The category value comes from the third argument, not from the session, as "C-cat" shows.
    const QByteArray body = requestbody::build(fullSite(), namedSession(), QStringLiteral("C-cat"));
    // Each pair, the first included, starts with "&".
    QByteArray expected =
        "&v1=U-title&v2=U-url&v3=C-cat&v4=U-name&v5=U-email&v6=U-description&v7=U-last&v8=U-company"
        "&v9=U-address1&v10=U-address2&v11=U-city&v12=U-state&v13=U-zip&v14=U-phone&v15=U-fax&v16=U-country";
    // Appends v17 to v32 carrying U-key1 to U-key16.
    for (int k = 1; k <= 16; ++k) expected += "&v" + QByteArray::number(16 + k) + "=U-key" + QByteArray::number(k);
    QCOMPARE(body, expected);
  }

  void emptyNamesAndHidden_data() {
    QTest::addColumn<QStringList>("cleared");  // form variables left unnamed
    QTest::addColumn<QString>("hidden");
    QTest::addColumn<QByteArray>("expected");
    const QStringList allButTitleAndUrl = {"v3",  "v4",  "v5",  "v6",  "v7",  "v8",  "v9",  "v10", "v11", "v12",
                                           "v13", "v14", "v15", "v16", "v17", "v18", "v19", "v20", "v21", "v22",
                                           "v23", "v24", "v25", "v26", "v27", "v28", "v29", "v30", "v31", "v32"};
    QTest::newRow("url unnamed") << (allButTitleAndUrl + QStringList{"v2"}) << QString() << QByteArray("&v1=U-title");
    // The hidden string is appended verbatim, so the space and "%2" are not encoded.
    QTest::newRow("hidden appended unchanged") << allButTitleAndUrl << QStringLiteral("&mode=add&x=a b%2")
                                               << QByteArray("&v1=U-title&v2=U-url&mode=add&x=a b%2");
    // With no pairs, the body is the hidden string alone, with no "&" added before it.
    QTest::newRow("hidden alone") << (allButTitleAndUrl + QStringList{"v1", "v2"}) << QStringLiteral("a=1")
                                  << QByteArray("a=1");
    QTest::newRow("nothing named") << (allButTitleAndUrl + QStringList{"v1", "v2"}) << QString() << QByteArray();
  }
  void emptyNamesAndHidden() {
    QFETCH(QStringList, cleared);
    QFETCH(QString, hidden);
    QFETCH(QByteArray, expected);
    SiteDefinition site = fullSite();
    // Each field holds its variable name, so a field is cleared by comparing its value with the
    // list. The two URL fields are not on the list and keep theirs.
    for (QString &field : site.fields)
      if (cleared.contains(field)) field.clear();
    site[SiteField::Hidden] = hidden;
    QCOMPARE(requestbody::build(site, namedSession(), QStringLiteral("C-cat")), expected);
  }

  // An empty category value still sends its pair: the site asked for it.
  void missingCategorySendsAnEmptyValue() {
    SiteDefinition site;
    site[SiteField::Catagory_Name] = QStringLiteral("cat");
    // The session holds values for every key, but only the named category is sent, with an empty
    // value.
    QCOMPARE(requestbody::build(site, namedSession(), QString()), QByteArray("&cat="));
  }

  void valuesAreFormEncoded_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("encoded");
    // Letters, digits and "*-._" pass through unchanged.
    QTest::newRow("plain") << QStringLiteral("Az09*-._") << QByteArray("Az09*-._");
    QTest::newRow("space") << QStringLiteral("a b") << QByteArray("a+b");
    QTest::newRow("separators") << QStringLiteral("a&b=c") << QByteArray("a%26b%3Dc");
    QTest::newRow("percent and plus") << QStringLiteral("100%+1") << QByteArray("100%25%2B1");
    QTest::newRow("url") << QStringLiteral("http://x.example/?q=1#f")
                         << QByteArray("http%3A%2F%2Fx.example%2F%3Fq%3D1%23f");
    // "é" becomes its single Latin-1 byte, %E9, and not a UTF-8 pair.
    QTest::newRow("8-bit byte") << QString(QChar(0xE9)) << QByteArray("%E9");
    QTest::newRow("line break") << QStringLiteral("a\r\nb") << QByteArray("a%0D%0Ab");
  }
  void valuesAreFormEncoded() {
    QFETCH(QString, value);
    QFETCH(QByteArray, encoded);
    QCOMPARE(requestbody::formEncode(value), encoded);
    // The copy is needed because replace changes the array in place. Turning "+" back into a space
    // and decoding must give the value's Latin-1 bytes.
    QCOMPARE(QByteArray::fromPercentEncoding(QByteArray(encoded).replace('+', ' ')), value.toLatin1());
  }

  void getPutsTheBodyRightAfterTheAction() {
    SiteDefinition site;
    site[SiteField::Site_Url] = QStringLiteral("http://g.example/page.html");
    site[SiteField::cgi_url] = QStringLiteral("http://g.example/add.cgi?");
    site[SiteField::Url_Name] = QStringLiteral("u");
    site[SiteField::Hidden] = QStringLiteral("&go=1");
    // The lowercase spelling leaves the request a GET.
    site[SiteField::Method] = QStringLiteral("post");  // only "POST" posts
    SessionRecord session;
    session[SessionKey::url] = QStringLiteral("http://me.example/a b");
    const SubmissionRequest get = requestbody::submission(site, session, QString());
    QVERIFY(!get.post);
    // The body goes straight after the action's "?", leading "&" included. The space becomes "+".
    QCOMPARE(get.url, QStringLiteral("http://g.example/add.cgi?&u=http%3A%2F%2Fme.example%2Fa+b&go=1"));
    // The referer is the site's page URL, not the action.
    QCOMPARE(get.referer, QStringLiteral("http://g.example/page.html"));

    site.setPost(true);
    const SubmissionRequest post = requestbody::submission(site, session, QString());
    QVERIFY(post.post);
    QCOMPARE(post.url, QStringLiteral("http://g.example/add.cgi?"));
    // Posting keeps the action URL unchanged and moves the same pairs into the body.
    QCOMPARE(post.body, QByteArray("&u=http%3A%2F%2Fme.example%2Fa+b&go=1"));
  }
};

// Supplies main without any application object.
QTEST_APPLESS_MAIN(TestRequestBody)
#include "test_requestbody.moc"
