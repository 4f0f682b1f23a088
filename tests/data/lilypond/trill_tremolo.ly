\version "2.24.0"
\relative c'' {
  c2\trill d2:32 | e1\startTrillSpan | f1\stopTrillSpan |
}
