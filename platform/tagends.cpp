/*
 * Finds, for each "<" that opens a tag in a text that arrives in pieces, where that tag's ">"
 * lies, by running the tag state machine once per character for all tags open at once. tagOpened
 * and tagStep are the machine. TagEnds keeps one origin per opening "<", in page order, and a
 * table of live walk groups by state. Origins whose walks meet in one state are merged into one
 * group, union-find style, with the newest origin as root. step must be fed text that covers the
 * frontier. endOf reads an origin's end through its root, and forget drops origins from the front.
 */
#include "platform/tagends.h"

#include <algorithm>

namespace html {

TagState tagOpened(QChar c) {
  if (c == u'/') return TagState::EndOpen;
  // After "<", only "/" or an ASCII letter opens a tag; "< a", "<1" and "<!" are Dead.
  return isAsciiAlpha(c) ? TagState::Name : TagState::Dead;
}

TagState tagStep(TagState state, QChar c) {
  using S = TagState;
  const bool space = isHtmlSpace(c);
  switch (state) {
    case S::EndOpen:
      return isAsciiAlpha(c) ? S::Name : S::Dead;
    case S::Name:
      // Spaces or "/" end the name; "<br/>" goes Name, then Between on "/", then Ended on ">".
      return c == u'>' ? S::Ended : space || c == u'/' ? S::Between : S::Name;
    case S::Between:
      return c == u'>' ? S::Ended : space || c == u'/' ? S::Between : S::AttrName;
    case S::AttrName:
    // AfterName shares AttrName's steps. A letter after the spaces is taken as the next
    // attribute's name, so it also returns AttrName.
    case S::AfterName:
      if (c == u'>') return S::Ended;
      if (c == u'=') return S::BeforeValue;
      if (c == u'/') return S::Between;
      if (space) return S::AfterName;
      return S::AttrName;
    case S::BeforeValue:
      if (space) return S::BeforeValue;
      if (c == u'"') return S::DoubleQuoted;
      if (c == u'\'') return S::SingleQuoted;
      return c == u'>' ? S::Ended : S::Bare;
    case S::DoubleQuoted:
      // Inside quotes a ">" does not end the tag; only the closing quote leaves, back to Between.
      return c == u'"' ? S::Between : S::DoubleQuoted;
    case S::SingleQuoted:
      return c == u'\'' ? S::Between : S::SingleQuoted;
    case S::Bare:
      return c == u'>' ? S::Ended : space ? S::Between : S::Bare;
    case S::Ended:
    case S::Dead:
      break;
  }
  // Ended and Dead are final: stepping them returns them unchanged.
  return state;
}

qint64 TagEnds::root(qint64 id) const {
  qint64 top = id;
  while (origin(top).parent != top) top = origin(top).parent;
  while (origin(id).parent != top) {
    const qint64 up = origin(id).parent;
    origin(id).parent = top;
    id = up;
  }
  return top;
}

void TagEnds::step(QStringView text, qsizetype base) {
  // Text may begin before the frontier. With base 100 and frontier 130, stepping starts at index
  // 30, so no character is stepped twice.
  for (qsizetype i = frontier_ - base; i < text.size(); ++i) {
    const QChar c = text[i];
    const qsizetype at = base + i;
    std::array<qint64, OpenTagStates> next = none();
    bool anyLive = false;
    for (int s = 0; s < OpenTagStates; ++s) {
      // live_ holds, for each open state, the root id of the group whose walks stand in that
      // state, or -1.
      const qint64 group = live_[s];
      if (group < 0) continue;
      // A group's newest origin is its root; once even that one has run
      // past the limit, no origin of the group can end within it.
      if (at - origin(group).at >= limit_) continue;
      const TagState after = tagStep(TagState(s), c);
      if (after == TagState::Ended) {
        // The end is stored on the root, which endOf reaches through root from any origin of the
        // group.
        origin(group).end = at + 1;
      } else if (after != TagState::Dead) {
        qint64 &joined = next[int(after)];
        // The newer origin stays the root, so forgetting old origins never
        // cuts a newer one from its group.
        if (joined < 0) {
          joined = group;
        } else {
          // Ids grow with page position, so the larger id is the newer origin; the older root is
          // hung under it.
          const auto [older, newer] = std::minmax(joined, group);
          origin(older).parent = newer;
          joined = newer;
        }
        anyLive = true;
      }
    }
    // previous_ carries over from the last call, so a "<" at the end of one piece still opens a
    // tag with the first character of the next.
    if (previous_ == u'<') {
      const TagState opened = tagOpened(c);
      if (opened != TagState::Dead) {
        // Ids count up from the first origin ever seen, so they stay valid after forget pops
        // origins from the front.
        const qint64 id = firstId_ + qint64(origins_.size());
        origins_.push_back({at - 1, id});
        qint64 &joined = next[int(opened)];
        // The new origin is the newest, so it becomes the root of any group already in its state.
        if (joined >= 0) origin(joined).parent = id;
        joined = id;
        anyLive = true;
      }
    }
    live_ = next;
    previous_ = c;
    // Outside every tag nothing happens until the next "<".
    if (!anyLive && c != u'<') {
      const qsizetype lt = text.indexOf(u'<', i + 1);
      const qsizetype skip = (lt < 0 ? text.size() : lt) - 1;
      if (skip > i) {
        previous_ = text[skip];
        i = skip;
      }
    }
  }
  // The whole text counts as stepped, skipped stretches included.
  frontier_ = base + text.size();
}

qsizetype TagEnds::endOf(qsizetype lt) const {
  // The character after "<" decides whether a tag opens, so nothing is known until it has been
  // stepped.
  if (lt + 1 >= frontier_) return -1;
  const auto it = std::lower_bound(origins_.begin(), origins_.end(), lt,
                                   [](const Origin &o, qsizetype at) { return o.at < at; });
  // origins_ is in page order, so a binary search finds the origin; none at lt gives -2.
  if (it == origins_.end() || it->at != lt) return -2;
  const qsizetype end = origin(root(firstId_ + (it - origins_.begin()))).end;
  // An end found farther than limit from lt still counts as not within it.
  if (end >= 0) return end - lt <= limit_ ? end : -2;
  // Not ended yet: once limit characters have passed without a ">", it never will be within the
  // limit. With limit 100 and lt 50, frontier 160 gives -2 and frontier 120 gives -1.
  return frontier_ - lt >= limit_ ? -2 : -1;
}

void TagEnds::forget(qsizetype before) {
  // Popping the front and raising firstId_ together keeps origin(id) pointing at the same origin.
  while (!origins_.empty() && origins_.front().at < before) {
    origins_.pop_front();
    ++firstId_;
  }
  // A live group whose root was popped holds only origins older than the root, so all of them are
  // gone and the group is dropped.
  for (qint64 &group : live_)
    if (group >= 0 && group < firstId_) group = -1;
}

}  // namespace html
