; LOWCA: looks down the
; four lines, turns its
; hull to the enemy and
; fires low; sweeps its
; radar every third look
; and roams when it sees
; nothing; dodges.
         IFSHT DODGE
SCAN     SEEK F,TANK
         JZ AHEAD
         SEEK R,TANK
         JZ RSIDE
         SEEK L,TANK
         JZ LSIDE
         SEEK B,TANK
         JZ REAR
         INC E
         CMP E,3
         JC ROAM
         MOV E,0
         RADAR
         JZ NEAR
ROAM     TOUCH F,EMPTY
         JNZ TURN
         FORWD 1
         JMP SCAN
TURN     RIGHT 1
         JMP SCAN
AHEAD    FILO X
         JMP SCAN
RSIDE    RIGHT 1
         JMP SCAN
LSIDE    LEFT 1
         JMP SCAN
REAR     RIGHT 2
         JMP SCAN
NEAR     CMP X,0
         JZ SCAN
         CMP Y,0
         JZ SCAN
         FORWD 1
         JMP SCAN
DODGE    SEEK F,TANK
         JZ DAHEAD
         TOUCH F,EMPTY
         JNZ DBACK
         FORWD 1
         IRET
DBACK    BACK 1
         IRET
DAHEAD   FILO X
         IRET
