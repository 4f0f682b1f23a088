\version "2.24.0"
\relative c'' {
  \partial 4 g4 |
  c2. c4~ |
  c8 \grace { d16 e } d8 \acciaccatura f8 e4 c2 |
}
