#pragma once
// A page that arrived whole is looked at a step at a time, one step for each
// turn of the event loop, so that a page of thousands of links or forms
// leaves the window live: its links are read, then its forms recognised.

#include <QElapsedTimer>
#include <QtGlobal>

// How much of a page one turn takes: at most Slice bytes, in pieces of
// Piece, and after the first piece no further one once TurnMs have passed,
// as the first pieces a process reads can cost many times what later ones do.
class TurnBudget {
 public:
  static constexpr qsizetype Slice = 4096;
  static constexpr qsizetype Piece = 512;
  static constexpr int TurnMs = 4;

  TurnBudget() { clock_.start(); }
  // The size of the next piece to take of `left` bytes; 0 once the turn is
  // over or nothing is left.
  qsizetype nextPiece(qsizetype left) {
    if (left <= 0 || taken_ >= Slice || (taken_ > 0 && over())) return 0;
    const qsizetype piece = qMin(Piece, left);
    taken_ += piece;
    return piece;
  }
  bool over() const { return clock_.elapsed() >= TurnMs; }

 private:
  QElapsedTimer clock_;
  qsizetype taken_ = 0;
};

// The form recognition of one page that has arrived.
class PageRecognition {
 public:
  virtual ~PageRecognition() = default;
  // Does the next part of the work within one turn; true once all is done.
  virtual bool step() = 0;
  // Whether the page added a site to the open list, once all is done.
  virtual bool saved() const = 0;
};
