; 01KACZKA: a sitting
; duck. It sweeps its
; radar and stays where it
; is.
SWEEP    RADAR
         JMP SWEEP
