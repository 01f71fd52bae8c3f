#pragma once
// Stands in for the user at every message box and file dialog while it lives:
// records each box and replies from a script. Boxes with only OK take no
// reply. A question or dialog with nothing scripted for it is recorded and
// answered No / Cancel, so a test can assert that it came.

#include <QList>
#include <QString>
#include <deque>
#include <functional>

#include "platform/gui/messages.h"

class ScriptedAnswerer : public messages::BoxHook {
 public:
  ScriptedAnswerer();
  ~ScriptedAnswerer() override;
  ScriptedAnswerer(const ScriptedAnswerer &) = delete;
  ScriptedAnswerer &operator=(const ScriptedAnswerer &) = delete;

  // Replies, used in the order the questions and dialogs come.
  void answerYes();
  void answerNo();
  void chooseFile(const QString &path);
  void cancelDialog();

  // Called as each box comes, while the program waits for it.
  std::function<void(const messages::ShownBox &)> onShow;

  const QList<messages::ShownBox> &boxes() const { return boxes_; }
  // Text of every box shown so far, as "caption: text" (file dialogs by caption).
  QStringList shown() const;
  qsizetype unusedReplies() const { return qsizetype(script_.size()); }
  void clear() { boxes_.clear(); }

  messages::BoxReply show(const messages::ShownBox &box) override;

 private:
  struct Reply {
    bool forDialog;
    bool yes;
    QString fileName;
  };

  messages::BoxHook *previous_;
  std::deque<Reply> script_;
  QList<messages::ShownBox> boxes_;
};
