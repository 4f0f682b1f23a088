\version "2.24.0"
\score {
  \new PianoStaff \with { instrumentName = "Piano" } <<
    \new Staff = "up" \relative c'' { c4 d e f | g1 | }
    \new Staff = "down" { \clef bass <c e g>1 | c'1^"Am" | }
  >>
  \layout { }
  \midi { }
}
