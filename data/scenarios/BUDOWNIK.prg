; BUDOWNIK:
; walls itself in
; with blocks on three
; sides and shoots out of
; its open side.
         IFSHT SHOT
         LEFT 1
         BLOCK
         RIGHT 1
         RIGHT 1
         BLOCK
         RIGHT 1
         BLOCK
         RIGHT 1
WATCH    SEEK F,TANK
         JZ SHOOT
         RADAR
         JZ FIREC
         JMP WATCH
SHOOT    FILO X
         JMP WATCH
; radar: X right, Y ahead
FIREC    CMP X,0
         JNZ WATCH
         ABS B,Y
         CMP B,2
         JC WATCH
         FIRE B
         JMP WATCH
SHOT     SEEK F,TANK
         JNZ SHOT2
         FILO X
SHOT2    IRET
