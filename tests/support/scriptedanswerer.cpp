/*
 * Installs itself as the box hook for as long as it lives and puts the previous hook back when it
 * goes. Each question or file dialog takes the front reply of the script. Each reply records
 * whether it was scripted for a dialog, so a reply that meets the other kind fails the test.
 */
#include "tests/support/scriptedanswerer.h"

#include <QTest>

using messages::BoxKind;

ScriptedAnswerer::ScriptedAnswerer() : previous_(messages::setBoxHook(this)) {}

ScriptedAnswerer::~ScriptedAnswerer() { messages::setBoxHook(previous_); }

void ScriptedAnswerer::answerYes() { script_.push_back({false, true, {}}); }
void ScriptedAnswerer::answerNo() { script_.push_back({false, false, {}}); }
void ScriptedAnswerer::chooseFile(const QString &path) { script_.push_back({true, false, path}); }
void ScriptedAnswerer::cancelDialog() { script_.push_back({true, false, {}}); }

QStringList ScriptedAnswerer::shown() const {
  QStringList out;
  for (const messages::ShownBox &b : boxes_) out << b.caption + QStringLiteral(": ") + b.text;
  return out;
}

messages::BoxReply ScriptedAnswerer::show(const messages::ShownBox &box) {
  boxes_ << box;
  if (onShow) onShow(box);
  const bool isDialog = box.kind == BoxKind::OpenFile || box.kind == BoxKind::SaveFile;
  if (!isDialog && box.kind != BoxKind::Question) return {};
  if (script_.empty()) return {};
  const Reply reply = script_.front();
  script_.pop_front();
  // The reply has already been popped, so a mismatched reply is used up before the failure is
  // reported, and the box gets the empty No / Cancel reply.
  if (reply.forDialog != isDialog) {
    QTest::qFail(isDialog ? "a file dialog came where a question was scripted"
                          : "a question came where a file dialog was scripted",
                 __FILE__, __LINE__);
    return {};
  }
  return {reply.yes, reply.fileName};
}
