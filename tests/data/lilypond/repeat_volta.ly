\version "2.24.0"
\header { title = "Volta tune" composer = "Trad." }
\relative c'' {
  \time 3/4 \key g \major \tempo "Moderato" 4 = 96
  \repeat volta 2 { g4 a b | }
  \alternative { { c2. | } { d2. | } }
  e2. |
}
