; SNAJPER:
; finds the enemy
; along one of its four
; roads, turns its turret
; there in two turns and
; fires a low shell.
SCAN     SEEK F,TANK
         JZ AHEAD
         SEEK R,TANK
         JZ RSIDE
         SEEK L,TANK
         JZ LSIDE
         SEEK B,TANK
         JZ REAR
         RADAR
         JMP SCAN
AHEAD    WAIT
         WAIT
         JMP SHOOT
RSIDE    TRGT 1
         WAIT
         JMP SHOOT
LSIDE    TLFT 1
         WAIT
         JMP SHOOT
REAR     TRGT 2
SHOOT    FILO X
         JMP SCAN
