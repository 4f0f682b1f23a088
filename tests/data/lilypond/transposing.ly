\version "2.24.0"
\new Staff \with { instrumentName = "Clarinet in B♭" } {
  \transposition bes
  \key d \major
  d''4 e'' fis''2 |
}
