\version "2.24.0"
push = \markup { \musicglyph "accordion.push" }
pull = \markup { \musicglyph "accordion.pull" }
\relative c'' {
  \mark \push c4 d e f |
  \mark \pull g1 |
  a4^\push b c2 |
}
