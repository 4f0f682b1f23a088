\version "2.24.0"
\relative c' {
  c4-1\p\< d-2 e-.-3 f-> | g1\f\! |
  <c,-1 e-3 g-5>2 c'2\>( | d1)\pp |
}
