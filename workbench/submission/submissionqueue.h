#pragma once
// The sessions waiting to be submitted, as the run sees them. The user may
// edit the queue while a run goes, so the run marks the entry it submits and
// removes that one at the session's end, or none when it is gone already.

#include <QString>
#include <QStringList>

class SubmissionQueue {
 public:
  virtual ~SubmissionQueue() = default;

  virtual int count() const = 0;
  virtual QString first() const = 0;
  // The first entry becomes the session being submitted.
  virtual void markFirstRunning() = 0;
  // Removes the entry marked last, when it is still queued.
  virtual void removeRunning() = 0;
};

// A queue of names without a window; nothing edits it during a run.
class SessionList : public SubmissionQueue {
 public:
  QStringList names;

  int count() const override { return int(names.size()); }
  QString first() const override { return names.value(0); }
  void markFirstRunning() override { running_ = !names.isEmpty(); }
  void removeRunning() override {
    if (running_) names.removeFirst();
    running_ = false;
  }

 private:
  bool running_ = false;
};
