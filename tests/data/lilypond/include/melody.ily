melody = \relative c' { c4 e g c | }
