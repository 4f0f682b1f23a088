\version "2.24.0"
% Never ends: LilyPond evaluates this loop for ever.
#(let loop () (loop))
{ c4 }
