; mirror of ZASADZKA:
; takes the branch
; it stands by, then waits
; hidden and fires at what
; comes in front of it.
         IFSEE CLOSE
         FORWD 1
         FORWD 1
WATCH    SEEK F,TANK
         JZ SHOOT
         SEEK R,TANK
         JZ LSIDE
         SEEK L,TANK
         JZ RSIDE
         WAIT
         JMP WATCH
LSIDE    RIGHT 1
         JMP WATCH
RSIDE    LEFT 1
         JMP WATCH
SHOOT    FILO X
         JMP WATCH
CLOSE    FILO 1
         IRET
