; KACZKA:
; sweeps its radar
; and stays where it is.
SWEEP    RADAR
         JMP SWEEP
